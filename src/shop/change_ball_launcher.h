#pragma once
// ChangeBallLauncher: the launcher of the ball shop "ChangeBall". Owned balls are selected with a
// click, priced ones bought for stars after the "Buy Confirm" window, free ones unlocked by a
// reward video. The owned balls are kept in the "BallStock" file, the selection in the preferences;
// the game draws the selected ball.
#include <string>

#include "ads/ad_event_listener.h"
#include "foundation/run_instance.h"
#include "platform/core/math.h"
#include "platform/render/sprites.h"
#include "screens/launcher_base.h"
#include "shop/ball_stock.h"

namespace rowfall {

class ChangeBallReferenceHolder;

class ChangeBallLauncher : public LauncherBase, public IChangeBallRewardReceiver {
  public:
    // --- fields beyond LauncherBase
    rf::SpriteId selectedBallSprite = rf::SpriteShape::Check;
    rf::Color selectedBallBackgroundColor{};
    rf::SpriteId videoSprite = rf::SpriteShape::Video;
    rf::SpriteId starSprite = rf::SpriteShape::Star;
    /// The ball item clicked last.
    rf::Ref<rf::SceneObject> clickedBallGO;
    /// The free ball whose video was asked for last: the only one a ball video's reward unlocks.
    rf::Ref<rf::SceneObject> videoBallGO;
    /// The owned balls.
    BallStock ballStock;

    /// The shop of the current scene; null once it has ended.
    [[nodiscard]] static ChangeBallLauncher* getInstance();

    /** at creation: the base step, star label, instance, then the stock from its file (or a new
        one holding "Default", with "Default" selected in memory) */
    void onCreate() override;
    void onDestroy() override;

    /// The item of the button the UI reports as clicked, then BallClicked.
    void ClickedBall();
    void BallClicked();
    /// The purchase window's OK.
    void BuyConfirmed();
    /// A ball video's reward: unlocks and selects the free ball whose video was asked for (never
    /// the item clicked since, which may be priced).
    void ChangeBallRewardEarned() override;
    void ChangeToClickedBall();
    void BallUnselected(const std::string& ballName);
    void UpdateBallStock(const std::string& currentNewBall);
    void BallStockSave();
    [[nodiscard]] bool CheckInStock(const std::string& ballName) const;
    /// Saves the preferences.
    void Save();
    /// Loads "Launcher"; no game manager is involved.
    void OpenLauncherScene() override;
    void UpdateScreen() override;

    void report(rf::StateReport& r) const override;

  private:
    [[nodiscard]] ChangeBallReferenceHolder* clicked() const;
    /// Marks `item` selected, stores the choice and adds it to the stock.
    void selectItem(ChangeBallReferenceHolder& item);
    static rf::Ref<ChangeBallLauncher>& instance() { return runInstance<ChangeBallLauncher>(); }
};

}  // namespace rowfall
