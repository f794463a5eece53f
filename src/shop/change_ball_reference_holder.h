#pragma once
// ChangeBallReferenceHolder: one ball of the shop. Its object is named after the ball (the name in
// the preferences, the stock and the ball's sprite). It shows the ball's state: owned ("-", no
// icon), free by video ("Free", grey video icon), priced (its price, gold star), or selected (the
// coloured background and the green mark in place of the label).
#include "platform/core/math.h"
#include "platform/render/sprites.h"
#include "platform/scene/object.h"

namespace rf {
class UiImage;
class UiLabel;
}  // namespace rf

namespace rowfall {

class ChangeBallReferenceHolder : public rf::Script<ChangeBallReferenceHolder> {
  public:
    static constexpr rf::Color kVideoGrey = rf::Color::hex(0xBDBDBD);
    static constexpr rf::Color kStarGold = rf::Color::hex(0xFBC02D);
    static constexpr rf::Color kMarkGreen{0.0f, 1.0f, 0.0f, 1.0f};

    /// Price icon (star or video) or, when selected, the selection mark.
    rf::Ref<rf::SceneObject> Icon;
    /// The price, "Free" or "-".
    rf::Ref<rf::SceneObject> Text;
    rf::Ref<rf::UiImage> Background;
    rf::Ref<rf::UiImage> BallImage;
    /// The ball's name, in nameInk; brighter (selectedNameInk) on the selected ball's lighter
    /// background, where the plain ink would not read.
    rf::Ref<rf::UiLabel> Name;
    rf::Color nameInk{1.0f, 1.0f, 1.0f, 1.0f};
    rf::Color selectedNameInk{1.0f, 1.0f, 1.0f, 1.0f};
    /// Unlocked by a reward video instead of stars.
    bool isFree = false;
    int Cost = 10;

    /// The unselected state, by ownership.
    void init();
    /// Back to unselected: label shown, background clear, the icon placed left of the label.
    void reset();
    void BallSelected(rf::Color selectedBallBackgroundColor, rf::SpriteId selectedBallSprite);
    /// The item's button: the shop's ClickedBall.
    void ItemSelected();

    /** scene start: init, then the selection mark if this is the stored ball */
    void onFirstFrame() override;
    void report(rf::StateReport& r) const override;
};

}  // namespace rowfall
