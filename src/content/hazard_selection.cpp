/*
 * Builds a weighted table of brick shapes for one level and draws from its running totals. The
 * level decides only which entries the constructor adds; Configure must follow the last add, since
 * draws read cumulatives and not dict.
 */
#include "content/hazard_selection.h"

#include "foundation/ag.h"
#include "platform/core/random.h"
#include "platform/log/log.h"

namespace rowfall {

HazardSelection::HazardSelection(int level) {
    rf::log::debug("HazardSelection");
    add(Item(AG::Hazards::Square, 10.0f));
    // Level 200 leaves Square alone with a running total of 1, so each draw gives it. From 201 on,
    // five equal weights make steps of about 0.2, and a draw of 0.5 picks the third entry,
    // LTTriangle.
    if (level > kTriangleLevel) {
        add(Item(AG::Hazards::LTriangle, 10.0f));
        add(Item(AG::Hazards::LTTriangle, 10.0f));
        add(Item(AG::Hazards::RTriangle, 10.0f));
        add(Item(AG::Hazards::RTTriangle, 10.0f));
    }
    Configure();
    PrintCumulativeHazards();
}

void HazardSelection::add(Item item) {
    std::string key = item.type;
    if (!dict.add(std::move(key), std::move(item))) rf::log::error("HazardSelection: kind already present");
}

void HazardSelection::Configure() {
    const float sum = item_detail::configure(dict, dictNormalized, cumulatives);
    rf::log::debug("Total Sum:{}", sum);
}

const Item* HazardSelection::GetNew(float random) const { return item_detail::pick(cumulatives, random); }

// The reference points into cumulatives, so running Configure again would invalidate it.
const Item& HazardSelection::GetNew() const {
    const float random = rf::rng().value();
    const Item* item = GetNew(random);
    // The last cumulative value is at least 1, so this holds for every draw; the fallback only keeps
    // the reference valid.
    if (!item) item = &cumulatives.back();
    rf::log::info("random:{}Hazard:{}", random, item->toString());
    return *item;
}

void HazardSelection::PrintCumulativeHazards() const {
    for (const Item& item : cumulatives) rf::log::debug("Hazard:{} Cumulative Value:{}", item.type, item.weight);
}

}  // namespace rowfall
