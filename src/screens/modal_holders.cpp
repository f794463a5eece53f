/*
 * Fills the labels of the modal windows, then opens or closes the window component that sits on
 * the same scene object, looked up through windowOf on each call. A missing label or window costs
 * only its own step; the rest of the method still runs. A growl closes by a callLater timer in
 * game time, a notice by a real-time countdown in onFrame, and the message window stops and
 * restarts game time itself. The purchase and run-summary code opens no window and only recolours,
 * fills or switches widgets, skipping absent ones.
 */
#include "screens/modal_holders.h"

#include <utility>

#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"

namespace rowfall {

namespace {

// An empty reference loses only the text: the error line names the holder and the field, and the
// caller goes on to open its window.
void setText(const rf::Ref<rf::UiLabel>& label, const std::string& text, const char* who, const char* field) {
    if (rf::UiLabel* l = label.get()) {
        l->text = text;
    } else {
        rf::log::error("{}: {} is null!", who, field);
    }
}

}  // namespace

rf::ModalWindow* windowOf(const rf::Component& holder, const char* who) {
    rf::ModalWindow* w = holder.object().get<rf::ModalWindow>();
    if (!w) rf::log::error("{}: '{}' is not a modal window", who, holder.object().name());
    return w;
}

// ---------------------------------------------------------------------------------------------
// GetGiftModalHolder

void GetGiftModalHolder::OpenWindow(int count, const std::string& message, Del callback) {
    rf::log::debug("GetGiftModalHolder.OpenWindow({}, {})", count, message);
    setText(StarText, "+" + std::to_string(count), "GetGiftModalHolder", "StarText");
    setText(MessageText, message, "GetGiftModalHolder", "MessageText");
    if (rf::ModalWindow* w = windowOf(*this, "GetGiftModalHolder")) w->open();
    // Stored even when no window was found, because CloseWindow runs the callback whether or not
    // there was a window to close.
    OKClickedMethod = std::move(callback);
}

void GetGiftModalHolder::CloseWindow() {
    rf::log::debug("GetGiftModalHolder.CloseWindow");
    if (rf::ModalWindow* w = windowOf(*this, "GetGiftModalHolder")) w->close();
    // Runs after the close, so that a callback which opens this window again is not undone by the
    // close() above.
    if (OKClickedMethod) {
        const Del callback = OKClickedMethod;  // it may open the window again and replace itself
        callback();
    }
}

// ---------------------------------------------------------------------------------------------
// GrowlModalHolder

void GrowlModalHolder::OpenWindow(const std::string& message) {
    rf::log::debug("GrowlModalHolder.OpenWindow({})", message);
    setText(MessageText, message, "GrowlModalHolder", "MessageText");
    if (rf::ModalWindow* w = windowOf(*this, "GrowlModalHolder")) w->open();
    callLater(kShowSeconds, [this] { CloseWindow(); });
}

void GrowlModalHolder::OpenNotice(const std::string& message) {
    rf::log::info("GrowlModalHolder.OpenNotice({})", message);
    setText(MessageText, message, "GrowlModalHolder", "MessageText");
    if (rf::ModalWindow* w = windowOf(*this, "GrowlModalHolder")) w->open();
    // Each notice sets the full time again: a second one after 2 of the 3 seconds moves the end of
    // the countdown to second 5.
    noticeLeft_ = kShowSeconds;
}

void GrowlModalHolder::onFrame() {
    // Zero or less means that no notice is running. Without this check CloseWindow would be called
    // again on every frame after the countdown ended.
    if (noticeLeft_ <= 0.0f) return;
    // Unscaled time keeps running at time scale 0, so a notice also ends while MessageModalHolder
    // has stopped the game.
    noticeLeft_ -= engine().time().unscaledDelta();
    if (noticeLeft_ <= 0.0f) CloseWindow();
}

void GrowlModalHolder::CloseWindow() {
    if (rf::ModalWindow* w = windowOf(*this, "GrowlModalHolder")) w->close();
}

// ---------------------------------------------------------------------------------------------
// MessageModalHolder

void MessageModalHolder::OpenWindow(const std::string& title, const std::string& message) {
    rf::log::debug("MessageModalHolder.OpenWindow({}, {})", title, message);
    setText(TitleText, title, "MessageModalHolder", "TitleText");
    setText(MessageText, message, "MessageModalHolder", "MessageText");
    engine().time().setScale(0.0f);
    if (rf::ModalWindow* w = windowOf(*this, "MessageModalHolder")) w->open();
}

void MessageModalHolder::CloseWindow() {
    rf::log::debug("MessageModalHolder.CloseWindow");
    // Always back to normal speed, even over a slowed game-over: the window says "go on".
    engine().time().setScale(1.0f);
    if (rf::ModalWindow* w = windowOf(*this, "MessageModalHolder")) w->close();
}

// ---------------------------------------------------------------------------------------------
// BuyConfirmHolder

void BuyConfirmHolder::ShowAffordable(bool affordable) {
    affordable_ = affordable;
    if (rf::UiImage* b = buyButton.get()) b->color = affordable ? affordableFill : shortFill;
    if (rf::UiLabel* l = buyLabel.get()) l->color = affordable ? affordableInk : shortInk;
    if (rf::UiImage* i = buyIcon.get()) i->color = affordable ? affordableInk : shortInk;
    // Only the alpha changes here: the price keeps its own colour and fades to 0.4 when the stars
    // fall short.
    if (rf::UiLabel* l = costText.get()) l->color.a = affordable ? 1.0f : 0.4f;
}

// ---------------------------------------------------------------------------------------------
// RunSummaryHolder

void RunSummaryHolder::Show(int level, int score, bool newBest) {
    rf::log::info("RunSummaryHolder.Show(level {}, score {}, new best {})", level, score, newBest);
    if (rf::SceneObject* o = Summary.get()) o->setActive(true);
    if (rf::UiLabel* l = LevelText.get()) l->text = std::to_string(level);
    if (rf::UiLabel* l = ScoreText.get()) l->text = std::to_string(score);
    if (rf::UiLabel* l = LineText.get()) {
        // LineText is switched on its own besides Summary, so a window that has just this line
        // still shows and hides it.
        l->text = "Score " + std::to_string(score);
        l->object().setActive(true);
    }
    // Set in both directions, so a mark left on by an earlier best goes off again for an ordinary
    // run.
    if (rf::SceneObject* o = NewBest.get()) o->setActive(newBest);
    if (rf::SceneObject* o = NewBestGlow.get()) o->setActive(newBest);
    if (rf::SceneObject* o = Submit.get()) o->setActive(true);
}

// Only switches objects off; the old numbers stay in the labels until the next Show overwrites
// them.
void RunSummaryHolder::Hide() {
    if (rf::SceneObject* o = Summary.get()) o->setActive(false);
    if (rf::UiLabel* l = LineText.get()) l->object().setActive(false);
    if (rf::SceneObject* o = NewBest.get()) o->setActive(false);
    if (rf::SceneObject* o = NewBestGlow.get()) o->setActive(false);
    if (rf::SceneObject* o = Submit.get()) o->setActive(false);
}

}  // namespace rowfall
