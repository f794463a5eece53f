#pragma once
// What the round engine asks of the folders above it, as small interfaces the round owns. The aim
// (aiming/), the speed-up button and the danger pulse (presentation/) and the game scene's launcher
// (screens/) implement them; the round engine never includes those folders.
//
//   AimInput          the aim's fire request and its launch direction
//   AcceleratorSlide  the speed-up button's in/out switch
//   DangerPulse       a brick's counter showing that the brick is in the danger area
//   RoundWindows      the modal windows the game manager opens and closes
#include <functional>
#include <optional>
#include <string>

#include "platform/core/math.h"
#include "platform/render/sprites.h"
#include "platform/scene/object.h"

namespace rowfall {

/// The aim as the round engine sees it. The aim raises a fire request on a valid release; the game
/// manager takes it after the frame's updates and fires the volley along its direction.
class AimInput : public rf::Component {
  public:
    /** the launch direction (a unit vector, y > 0) of the fire request raised since the last call,
        taking the request; none if there is none */
    [[nodiscard]] virtual std::optional<rf::Vec2> takeFireRequest() = 0;
};

/// The speed-up button's slide. The game manager writes `slideIn`: true 2 s into a volley that is
/// still running, false when the round ends; the presentation moves the button.
class AcceleratorSlide : public rf::Component {
  public:
    bool slideIn = false;
};

/// The part of a brick's counter that shows the brick is in the danger area. Switched off until the
/// brick enters that area; the brick then switches it on.
class DangerPulse : public rf::Component {};

/// The game scene's windows, opened and closed by the game manager through the scene's launcher.
/// No call waits for the player: the callbacks run when a window's button is pressed.
class RoundWindows {
  public:
    virtual ~RoundWindows() = default;

    /// The game is paused; the "Pause" window opens.
    virtual void OpenPauseModal() = 0;
    /// The "Free Stars" offer; `onClose` runs when it closes.
    virtual void ShowNotEnoughStarModal(const std::function<void()>& onClose) = 0;
    /// The booster purchase window: `onOK` buys, `onClose` declines.
    virtual void ShowBuyConfirmModal(const std::string& title, int cost, rf::SpriteId sprite,
                                     const std::function<void()>& onOK, const std::function<void()>& onClose) = 0;
    /// A short message that goes by itself.
    virtual void ConfigureAndOpenGrowlModal(const std::string& message) = 0;
    virtual void OpenOneMoreChanceModal() = 0;
    virtual void ImmediateCloseOneMoreChanceModal() = 0;
    /// The run's level and score on the windows that end it; `newBest` marks a new best score.
    virtual void ShowRunSummary(int level, int score, bool newBest) = 0;
    virtual void OpenGameOverPopupWindow() = 0;
    virtual void CloseGameOverModal() = 0;
    virtual void OpenChallengeFailedPopupWindow() = 0;
    /// The gift window with `count` stars and `message`; `onCollect` runs on its button.
    virtual void ConfigureAndOpenGetGiftModal(int count, const std::string& message,
                                              const std::function<void()>& onCollect) = 0;
    /// Leaves the game for the daily challenge's calendar.
    virtual void OpenDailyChallenge() = 0;
};

}  // namespace rowfall
