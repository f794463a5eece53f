/*
 * Turns fixed weights into running totals once, then answers each draw with a search through those
 * totals. The constructor fills dict and Configure derives the other two tables from it, so every
 * Add has to come before Configure to affect a draw.
 */
#include "content/feature_selection.h"

#include "foundation/ag.h"
#include "platform/core/random.h"
#include "platform/log/log.h"

namespace rowfall {

FeatureSelection::FeatureSelection(int /*level*/) {
    rf::log::debug("FeatureSelection");
    Add(Item(AG::Features::FeatureStar, 10.0f));
    Add(Item(AG::Features::FeatureGuard, 20.0f));
    Add(Item(AG::Features::FeatureMirror, 20.0f));
    Add(Item(AG::Features::FeatureHorizontal, 10.0f));
    Add(Item(AG::Features::FeatureVertical, 10.0f));
    Add(Item(AG::Features::FeatureCross, 5.0f));
    // The weights total 75, so the running totals are about 0.133, 0.4, 0.667, 0.8, 0.933 and 1; a
    // draw of 0.5 passes Guard and picks Mirror.
    Configure();
    PrintCumulatives();
}

void FeatureSelection::Add(Item item) {
    // The key is copied first because the call below moves `item`, and the order in which
    // arguments are evaluated is unspecified.
    std::string key = item.type;
    if (!dict.add(std::move(key), std::move(item))) rf::log::error("FeatureSelection.Add: kind already present");
}

void FeatureSelection::Configure() {
    const float sum = item_detail::configure(dict, dictNormalized, cumulatives);
    rf::log::debug("Total Sum:{}", sum);
}

const Item* FeatureSelection::GetNew(float random) const { return item_detail::pick(cumulatives, random); }

const Item& FeatureSelection::GetNew() const {
    const float random = rf::rng().value();
    const Item* item = GetNew(random);
    // The last cumulative value is at least 1, so this holds for every draw; the fallback only keeps
    // the reference valid.
    if (!item) item = &cumulatives.back();
    rf::log::info("random:{}Feature:{}", random, item->toString());
    return *item;
}

void FeatureSelection::PrintCumulatives() const {
    for (const Item& item : cumulatives) rf::log::debug("Feature:{} Cumulative Value:{}", item.type, item.weight);
}

}  // namespace rowfall
