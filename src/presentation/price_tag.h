#pragma once
// PriceTag: a price that looks affordable or not. While the balance is below the cost the price
// dims and a badge shows (a plus on a booster: more stars to get; a lock on a shop item), so a
// player sees before a click what the stars will not buy. The scene says where the balance comes
// from; the owner says whether the thing is for sale at all (an owned ball has no price).
#include <functional>

#include "platform/scene/object.h"

namespace rf {
class UiLabel;
}

namespace rowfall {

class PriceTag : public rf::Script<PriceTag> {
  public:
    /// The stars the player has (set in the scene); without it everything is affordable.
    std::function<int()> balance;
    int cost = 0;
    /// Whether the price applies now; an item that is owned or free has none.
    bool forSale = true;
    /// The price's label (opaque), dimmed while unaffordable; may be empty.
    rf::Ref<rf::UiLabel> price;
    /// Shown only while unaffordable; may be empty.
    rf::Ref<rf::SceneObject> shortBadge;
    /// The alpha of a dimmed price.
    float dimmedAlpha = 0.4f;

    [[nodiscard]] bool affordable() const;

    /** after every frame's updates (a purchase, a reward, an owner's new look): the price's look
        follows the balance */
    void onAfterFrame() override;
    /** "affordable": whether the price (if any) is within the balance */
    void report(rf::StateReport& r) const override;
};

}  // namespace rowfall
