#pragma once
// DailyLeaderboard: the leaderboard on the calendar screen. For the selected day it shows one line
// ("LeaderboardText": the day's entries and the player's rank, or that the leaderboard is offline),
// and its button opens the "Leaderboard" window with the top 10, the player's own place and a WATCH
// button per entry. A finished daily game of the selected day that has not been sent waits in
// PendingResults; "SendResultButton" offers it, and nothing is sent before the player presses it.
// The first time, the window asks for a display name and says what is sent.
//
// In the game scene it waits for the result window's SUBMIT (SubmitResult): until then it reads no
// file and asks the server nothing, so a played-back game meets it exactly as the recorded one did.
//
// Scene contract: the references below are set by the scene; `watchReplay` is optional (the WATCH
// buttons stay hidden without it), and so is `selectedDay` (the game scene has no calendar).
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "daily/leaderboard_client.h"
#include "platform/scene/object.h"

namespace rf {
class UiLabel;
class UiButton;
}  // namespace rf

namespace rowfall {

class DailyLeaderboard : public rf::Script<DailyLeaderboard> {
  public:
    static constexpr int kRows = 10;
    static constexpr std::size_t kNameLength = 16;

    rf::Ref<rf::UiLabel> lineText;                     // "LeaderboardText"
    rf::Ref<rf::SceneObject> sendButton;               // "SendResultButton"
    rf::Ref<rf::SceneObject> window;                   // "Leaderboard"
    rf::Ref<rf::UiLabel> statusText;                   // "LeaderboardStatus": loading, offline, the answer to a send
    rf::Ref<rf::UiLabel> mineText;                     // "LeaderboardMine"
    std::array<rf::Ref<rf::UiLabel>, kRows> rowTexts;  // "LeaderRow0".."LeaderRow9"
    std::array<rf::Ref<rf::SceneObject>, kRows> watchButtons;  // "Watch0".."Watch9"
    rf::Ref<rf::SceneObject> namePanel;                        // "LeaderboardName": shown while a name is asked for
    rf::Ref<rf::UiLabel> nameText;                             // "LeaderboardNameText"
    rf::Ref<rf::SceneObject> nameSend;                         // "LeaderboardSend"
    /// The day the calendar has selected (ddMMyyyy), or empty. Without it, the day is the one
    /// SubmitResult names.
    std::function<std::string()> selectedDay;
    /// Plays a replay's bytes (WATCH); empty where the game cannot show one.
    std::function<void(const std::string& replay)> watchReplay;

    void onFirstFrame() override;
    void onFrame() override;
    void report(rf::StateReport& r) const override;

    void OpenWindow();
    void CloseWindow();
    /// "SEND RESULT": sends the selected day's waiting result, asking for a name first if none is kept.
    void SendClicked();
    /// "SEND" of the name panel: keeps the typed name and sends.
    void SendWithName();
    void WatchClicked(int row);
    /// SUBMIT of a daily result window: sends the finished game of `day` (the first time after
    /// asking for a name), or shows what its sending came to.
    void SubmitResult(const std::string& day);

  private:
    void refresh();  // asks for the selected day's table
    void show();
    void send(const ScoreIdentity& who);
    void typeName();
    [[nodiscard]] std::optional<PendingResult> pendingFor(const std::string& day) const;

    std::string day_;
    std::string state_ = "idle";  // idle, loading, offline, ready
    std::optional<LeaderboardPage> page_;
    std::optional<ScoreIdentity> identity_;
    std::vector<PendingResult> pending_;
    std::shared_ptr<rf::net::HttpRequest> tableRequest_, sendRequest_, replayRequest_;
    std::optional<PendingResult> sending_;
    std::string answer_;  // what the last send came to, as the player reads it
    std::string typed_;
    bool askingName_ = false;
};

}  // namespace rowfall
