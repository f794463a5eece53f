#pragma once
// The holders of the modal windows: each sits on its window's root object and fills the window's
// labels before it opens. The gift, growl and message holders open and close their own window;
// the purchase and free-stars holders only name their widgets for the openers to fill.
//
// Sections: GetGiftModalHolder, GrowlModalHolder, MessageModalHolder, BuyConfirmHolder,
// FreeStarsHolder.
#include <functional>
#include <string>

#include "platform/core/math.h"
#include "platform/scene/object.h"

namespace rf {
class ModalWindow;
class UiLabel;
class UiImage;
}  // namespace rf

namespace rowfall {

/// "Get Gift": the amount and a message, and the confirm that runs the opener's callback.
class GetGiftModalHolder : public rf::Script<GetGiftModalHolder> {
  public:
    /// The gift's confirm callback; may be empty.
    using Del = std::function<void()>;

    rf::Ref<rf::UiLabel> StarText;
    rf::Ref<rf::UiLabel> MessageText;
    /// Replaced by every OpenWindow; stays after it has run, so a second CloseWindow runs it again.
    Del OKClickedMethod;

    /// Shows "+count" and the message, opens the window and stores the callback.
    void OpenWindow(int count, const std::string& message, Del callback);
    /// The confirm: closes the window, then runs the stored callback.
    void CloseWindow();
};

/// "Growl Modal": a short notice that closes itself.
class GrowlModalHolder : public rf::Script<GrowlModalHolder> {
  public:
    static constexpr float kShowSeconds = 3.0f;  // game time

    rf::Ref<rf::UiLabel> MessageText;

    /// Shows the message and opens the window; it closes after kShowSeconds of game time. Each
    /// opening schedules its own close, so a second growl within that time goes with the first
    /// one's timer.
    void OpenWindow(const std::string& message);
    /// The same, closing after kShowSeconds of real time: a notice that is not part of the game
    /// (it also shows over a paused or lost game, whose time stands).
    void OpenNotice(const std::string& message);
    void CloseWindow();
    /** every frame: ends a notice whose real time is up */
    void onFrame() override;

  private:
    float noticeLeft_ = 0.0f;
};

/// "Message Modal": a title and a message; game time stands still while it is open.
class MessageModalHolder : public rf::Script<MessageModalHolder> {
  public:
    rf::Ref<rf::UiLabel> TitleText;
    rf::Ref<rf::UiLabel> MessageText;

    /// Fills the labels, stops game time (scale 0) and opens the window.
    void OpenWindow(const std::string& title, const std::string& message);
    /// Restores game time to scale 1, whatever it was before, and closes the window.
    void CloseWindow();
};

/// "Buy Confirm": what is being bought, its picture and its price. Filled by its openers.
class BuyConfirmHolder : public rf::Script<BuyConfirmHolder> {
  public:
    rf::Ref<rf::UiLabel> nameText;
    rf::Ref<rf::UiImage> image;
    rf::Ref<rf::UiLabel> costText;
    /// The buy button's look: green when the stars pay the price, plain when they do not (a press
    /// then offers free stars).
    rf::Ref<rf::UiImage> buyButton;
    rf::Ref<rf::UiLabel> buyLabel;
    rf::Ref<rf::UiImage> buyIcon;
    rf::Color affordableFill{};
    rf::Color affordableInk{};
    rf::Color shortFill{};
    rf::Color shortInk{};

    void ShowAffordable(bool affordable);
    [[nodiscard]] bool affordable() const { return affordable_; }

  private:
    bool affordable_ = true;
};

/// "Free Stars": the offer of a free-stars video. Openers set Message.
class FreeStarsHolder : public rf::Script<FreeStarsHolder> {
  public:
    rf::Ref<rf::UiLabel> Title;
    rf::Ref<rf::UiLabel> Message;
};

/// The run's result on a window that ends it ("Game Over", "Challenge Failed", the daily win's
/// gift): its level and score, and a new best marked with its own animation. Each window fills the
/// fields it has; the others stay empty.
class RunSummaryHolder : public rf::Script<RunSummaryHolder> {
  public:
    rf::Ref<rf::UiLabel> LevelText;        // the level alone ("16")
    rf::Ref<rf::UiLabel> ScoreText;        // the score alone ("84")
    rf::Ref<rf::UiLabel> LineText;         // one line for windows with little room ("Score 84")
    rf::Ref<rf::SceneObject> NewBest;      // shown only for a new best score
    rf::Ref<rf::SceneObject> NewBestGlow;  // the same, drawn behind the score
    rf::Ref<rf::SceneObject> Summary;      // the whole summary; hidden by Hide()
    rf::Ref<rf::SceneObject> Submit;       // a daily result's SUBMIT: shown with the run, hidden by Hide()

    /// Shows the run's numbers; the new-best mark shows only if `newBest`.
    void Show(int level, int score, bool newBest);
    /// No run to show (the gift window after a free-stars video).
    void Hide();
};

/// The window on the same object as `holder`, or null with an error line naming `who`.
[[nodiscard]] rf::ModalWindow* windowOf(const rf::Component& holder, const char* who);

}  // namespace rowfall
