#pragma once
// UiScrollView: a viewport whose content scrolls up and down. It sits on the viewport's object
// (which has a UiRect); `content` is a child rect anchored to the viewport's top with its pivot
// at its own top, as tall as everything in it. Dragging inside the viewport (with no window open)
// scrolls it, and so does the keyboard's or the controller's focus moving to an item out of view
// (with nothing to focus, the Up and Down keys scroll it). A drag that moved the content is not a click: buttons
// inside ask movedThisGesture() before acting.
#include "platform/scene/object.h"

namespace rf {

class UiRect;

class UiScrollView : public Script<UiScrollView> {
  public:
    Ref<UiRect> content;
    /// Canvas units scrolled down from the top, 0 to maxOffset().
    float offset = 0.0f;
    /// How far one key press scrolls, in canvas units.
    float keyStep = 320.0f;
    /// A gesture that moved this many screen pixels or more is a drag.
    float dragThresholdPx = 12.0f;

    [[nodiscard]] float maxOffset() const;
    /// Scrolls to `value`, held within 0..maxOffset().
    void scrollTo(float value);
    /// The current (or just ended) pointer gesture dragged the content.
    [[nodiscard]] bool movedThisGesture() const { return moved_; }

    /** every frame: follows a drag that began in the viewport, and the keys */
    void onFrame() override;
    void report(StateReport& r) const override;

  private:
    void apply();
    /// Scrolls so that the focused item inside the content shows whole.
    void follow(SceneObject& focused);
    bool tracking_ = false;
    bool moved_ = false;
    float startY_ = 0.0f;
    float startOffset_ = 0.0f;
};

}  // namespace rf
