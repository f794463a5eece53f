#pragma once
// DailyChallengeGM: the game manager of the daily challenge. It plays the day's fixed level (the
// GameSave its scene was loaded with, AG::DailyGame()) on the 10-column board: the first rows are on
// the board at the start, every finished volley brings in the next row, and the level is won when
// every row has come in and the last brick is destroyed. A brick at the bottom loses. Both
// outcomes are recorded in the history under AG::Day(); a win pays 30 stars through the gift window.
// A daily game is never saved: leaving it keeps no progress.
#include <optional>

#include "daily/daily_challenge.h"
#include "foundation/ag.h"
#include "round/gm.h"

namespace rowfall {

class DailyChallengeGM : public GM {
  public:
    /// The level being played; set by ConfigureGame.
    std::optional<DailyChallenge> dailyChallengeGame;

    /// The challenge-failed window (the one-more-chance offer ran out).
    void ShowRestart() override;
    /// A brick reached the bottom: the one-more-chance offer, and the failure recorded at once.
    void GameOver() override;
    /// The day's level, or the home screen when there is none.
    void ConfigureGame() override;
    /// The next row of the level enters at the top; with none left the remaining rows are 0.
    void injectNewRound() override;
    void UpdateScore() override;
    /// "Remain Rows: {0}".
    void UpdateBestText() override;
    /// The win test: no brick left on the board and no row left to come.
    void OnTargetKill() override;
    /// Places the level's first rows and gives the player the level's balls.
    void LoadGame() override;

    /// Records `status` for AG::Day() through a fresh observer.
    void UpdateDailyChallengeHistory(AG::DAILY_CHALLENGE_STATUS status);
    /// The gift window's button after a win: 30 stars, the gift sound, back to the calendar.
    void DailyChallengeSuccessGetGiftClicked();
    /// The challenge-failed window's quit: back to the calendar.
    void QuitClicked();
    void ChallengeFailedModalRetryClicked();

    /** the app goes to the background: nothing is saved in a daily game */
    void onAppPause(bool paused) override;
    /** the app quits: nothing is saved in a daily game */
    void onAppQuit() override;
    /** the base game state, plus the level's progress under "game.daily" */
    void report(rf::StateReport& r) const override;
    /// The level was cleared: the game stays won whatever continues or closes after.
    [[nodiscard]] bool isWon() const override { return won_; }

  private:
    void openCalendar();
    bool won_ = false;
};

}  // namespace rowfall
