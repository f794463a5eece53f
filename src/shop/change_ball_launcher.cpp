/*
 * Runs the ball shop: a click uses an owned ball, starts a video for a free one or offers a priced
 * one for stars. The name of an item's scene object is the ball's name, and it is also the key in
 * the stock and in the preferences. clickedBallGO carries the item from the click to BuyConfirmed,
 * while videoBallGO carries it separately to ChangeBallRewardEarned. A completed choice moves the
 * highlight, saves the preferences and adds the ball to the stock if it is new.
 */
#include "shop/change_ball_launcher.h"

#include <nlohmann/json.hpp>

#include "foundation/ag.h"
#include "foundation/utility.h"
#include "platform/core/saturating.h"
#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"
#include "screens/modal_holders.h"
#include "screens/modal_listener.h"
#include "shop/change_ball_reference_holder.h"

namespace rowfall {

ChangeBallLauncher* ChangeBallLauncher::getInstance() { return instance().get(); }

void ChangeBallLauncher::onCreate() {
    LauncherBase::onCreate();
    UpdateScreen();
    instance() = this;
    // A repaired list was set aside and written back by the loader.
    std::optional<BallStock> stored = LoadBallStock();
    // Has to run before the move below, which takes the names out of `stored`.
    KeepSelectedBallOwned(stored);
    if (stored) {
        ballStock = std::move(*stored);
    } else {
        // Starts empty so that UpdateBallStock finds "Default" missing, adds it and writes the
        // file; with the name already in the list it would return without saving.
        ballStock = BallStock{};
        AG::Instance().pref.selectedBall = Preferences::kDefaultBall;
        UpdateBallStock(Preferences::kDefaultBall);
    }
}

void ChangeBallLauncher::onDestroy() {
    // Clears the shared reference only while it still points here, so a launcher that registered
    // later keeps its place.
    if (instance().get() == this) instance().reset();
}

ChangeBallReferenceHolder* ChangeBallLauncher::clicked() const {
    rf::SceneObject* item = clickedBallGO.get();
    return item ? item->get<ChangeBallReferenceHolder>() : nullptr;
}

void ChangeBallLauncher::ClickedBall() {
    rf::SceneObject* button = rf::UiSystem::of(engine()).selected();
    // The selected UI object is the button, and the item is its parent. With nothing selected the
    // reference becomes null, so BallClicked logs an error instead of acting on the previous ball.
    clickedBallGO = button ? button->parent() : nullptr;
    BallClicked();
}

void ChangeBallLauncher::BallClicked() {
    ChangeBallReferenceHolder* item = clicked();
    if (!item) {
        rf::log::error("Ball not found:");
        return;
    }
    const std::string& name = item->object().name();
    if (CheckInStock(name)) {
        ChangeToClickedBall();
    } else if (item->isFree) {
        // Nothing changes until the video's reward arrives; it unlocks this ball, whatever is
        // clicked in between.
        videoBallGO = clickedBallGO;
        WatchADForChangeBall();
    } else {
        rf::SceneObject* window = BuyConfirmModal.get();
        auto* holder = window ? window->get<BuyConfirmHolder>() : nullptr;
        auto* listener = window ? window->get<ModalListener>() : nullptr;
        if (!holder || !listener) {
            rf::log::error("ChangeBallLauncher.BallClicked: the purchase window is missing; '{}' not offered", name);
            return;
        }
        if (rf::UiLabel* l = holder->nameText.get()) l->text = name;
        if (rf::UiLabel* l = holder->costText.get()) l->text = std::to_string(item->Cost);
        // Only tells the window whether the price can be paid; it opens either way. Having exactly
        // the cost counts as enough.
        holder->ShowAffordable(AG::Instance().pref.StarCount >= item->Cost);
        if (rf::UiImage* picture = holder->image.get()) {
            if (rf::UiImage* ball = item->BallImage.get()) picture->sprite = ball->sprite;
        }
        // Captures a reference instead of `this`, as the window's listener may still hold the
        // callback when the launcher is gone; it then does nothing.
        listener->OKMethod = [ref = rf::Ref<ChangeBallLauncher>(this)] {
            if (ChangeBallLauncher* self = ref.get()) self->BuyConfirmed();
        };
        openWindow(BuyConfirmModal, "BallClicked");
    }
}

void ChangeBallLauncher::BuyConfirmed() {
    ChangeBallReferenceHolder* item = clicked();
    if (!item) {
        rf::log::error("Ball not found:");
        return;
    }
    Preferences& pref = AG::Instance().pref;
    // The balance is tested again here because the window also opens for a ball the player cannot
    // pay for. In that case nothing is spent, and the free-stars window takes over with a video
    // offer.
    if (pref.StarCount < item->Cost) {
        closeWindow(BuyConfirmModal, "BuyConfirmed");
        rf::SceneObject* window = FreeStarsModal.get();
        if (auto* holder = window ? window->get<FreeStarsHolder>() : nullptr) {
            if (rf::UiLabel* l = holder->Message.get()) l->text = "Not enough stars. Please watch Ad!";
        }
        if (auto* listener = window ? window->get<ModalListener>() : nullptr) {
            listener->OKMethod = [ref = rf::Ref<ChangeBallLauncher>(this)] {
                if (ChangeBallLauncher* self = ref.get()) self->RewardedVideoClicked();
            };
        }
        openWindow(FreeStarsModal, "BuyConfirmed");
        return;
    }
    BallUnselected(pref.selectedBall);
    item->BallSelected(selectedBallBackgroundColor, selectedBallSprite);
    closeWindow(BuyConfirmModal, "BuyConfirmed");
    // 120 stars less a cost of 50 leaves 70. The check above keeps the result from going below
    // zero.
    pref.StarCount = rf::addSaturated(pref.StarCount, -item->Cost);
    pref.selectedBall = item->object().name();
    pref.Save();
    UpdateBallStock(pref.selectedBall);
    UpdateScreen();
}

void ChangeBallLauncher::ChangeBallRewardEarned() {
    rf::SceneObject* o = videoBallGO.get();
    ChangeBallReferenceHolder* item = o ? o->get<ChangeBallReferenceHolder>() : nullptr;
    // Only a free ball is paid for by a video; a priced one costs its stars.
    if (!item || !item->isFree) {
        rf::log::warn(
            "ChangeBallLauncher.ChangeBallRewardEarned: no free ball's video was asked for; nothing unlocked");
        return;
    }
    // Cleared so that one request unlocks one ball; a second reward without a new request ends in
    // the warning above.
    videoBallGO.reset();
    selectItem(*item);
}

void ChangeBallLauncher::ChangeToClickedBall() {
    ChangeBallReferenceHolder* item = clicked();
    if (!item) {
        rf::log::error("Ball not found:");
        return;
    }
    selectItem(*item);
}

// Shared by owned balls and those earned by video: the stock update at the end skips the former
// and adds the latter.
void ChangeBallLauncher::selectItem(ChangeBallReferenceHolder& item) {
    Preferences& pref = AG::Instance().pref;
    // The old ball is reset before the new one is marked. When both are the same, the reverse
    // order would remove the highlight just set.
    BallUnselected(pref.selectedBall);
    item.BallSelected(selectedBallBackgroundColor, selectedBallSprite);
    pref.selectedBall = item.object().name();
    Save();
    UpdateBallStock(pref.selectedBall);
}

void ChangeBallLauncher::BallUnselected(const std::string& ballName) {
    // Finds the item by its scene object's name. A ball with no item here is only logged, and the
    // caller goes on with the new selection.
    rf::SceneObject* o = engine().findByName(ballName);
    ChangeBallReferenceHolder* item = o ? o->get<ChangeBallReferenceHolder>() : nullptr;
    if (!item) {
        rf::log::error("Ball not found:{}", ballName);
        return;
    }
    item->reset();
}

void ChangeBallLauncher::UpdateBallStock(const std::string& currentNewBall) {
    // Keeps the list free of duplicates and avoids a file write when an owned ball is chosen
    // again.
    if (ballStock.contains(currentNewBall)) {
        rf::log::debug("Already in stock. Skip!!!");
        return;
    }
    ballStock.names.push_back(currentNewBall);
    BallStockSave();
}

void ChangeBallLauncher::BallStockSave() {
    // After a failed write the ball stays in the list in memory, so this launcher still treats it
    // as owned.
    if (!Utility::SaveFile(ballStock, AG::Files::BallStock))
        rf::log::error("ChangeBallLauncher.BallStockSave: the stock could not be written");
}

bool ChangeBallLauncher::CheckInStock(const std::string& ballName) const { return ballStock.contains(ballName); }

void ChangeBallLauncher::Save() { AG::Instance().pref.Save(); }

void ChangeBallLauncher::OpenLauncherScene() { engine().loadScene(AG::Scenes::Launcher); }

void ChangeBallLauncher::UpdateScreen() { LauncherBase::UpdateScreen(); }

void ChangeBallLauncher::report(rf::StateReport& r) const {
    // The base report goes first, then "shop" is added with the stock from memory and the
    // selection and stars as the preferences hold them now.
    LauncherBase::report(r);
    r.root["shop"] = {{"stock", ballStock.names},
                      {"selected", AG::Instance().pref.selectedBall},
                      {"stars", AG::Instance().pref.StarCount}};
}

}  // namespace rowfall
