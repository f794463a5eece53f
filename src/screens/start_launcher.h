#pragma once
// StartLauncher: the base of the game scene's launcher. It puts the game manager of the chosen
// mode on its own object, fills the booster purchase window, and resumes the game when a reward
// video closes.
#include <functional>
#include <string>

#include "platform/render/sprites.h"
#include "screens/launcher_base.h"

namespace rowfall {

class StartLauncher : public LauncherBase {
  public:
    /// Puts the daily challenge's game manager on an object; set by the scene, which knows the
    /// daily mode (this folder does not).
    std::function<void(rf::SceneObject&)> addDailyGameManager;

    /** at creation: the base step, then a game manager for AG::GameMode() on this object unless
        one is already there; the scene must create "ResourcesObject" before this launcher */
    void onCreate() override;
    /// Resumes the current game manager (time scale 1, running), unless its game is over.
    void AdClosed() override;

    /// Fills the "Buy Confirm" window (picture tinted opaque black), stores the callbacks on its
    /// listener and opens it.
    void ShowBuyConfirmModal(const std::string& title, int cost, rf::SpriteId sprite, const ModalOK& method,
                             const ModalClose& closeMethod);
};

}  // namespace rowfall
