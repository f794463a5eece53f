#include "presentation/price_tag.h"

#include <nlohmann/json.hpp>

#include "platform/ui/ui.h"

namespace rowfall {

bool PriceTag::affordable() const { return !forSale || !balance || balance() >= cost; }

void PriceTag::onAfterFrame() {
    const bool dim = !affordable();
    // Only the alpha is this script's: the owner keeps the colour (and may set it again).
    if (rf::UiLabel* label = price.get()) label->color.a = dim ? dimmedAlpha : 1.0f;
    if (rf::SceneObject* badge = shortBadge.get(); badge && badge->activeSelf() != dim) badge->setActive(dim);
}

void PriceTag::report(rf::StateReport& r) const { r.object["affordable"] = affordable(); }

}  // namespace rowfall
