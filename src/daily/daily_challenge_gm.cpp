// DailyChallengeGM: starting the day's level, bringing in its rows, winning and losing.
#include "daily/daily_challenge_gm.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "audio/audio_center.h"
#include "content/color_theme.h"
#include "daily/daily_challenge_observer.h"
#include "platform/log/log.h"
#include "round/ball.h"
#include "round/round_interfaces.h"

namespace rowfall {

namespace {

constexpr float kGameOverTimeScale = 0.25f;
constexpr const char* kWinMessage = "Great!\nChallange Succeeded.\nYou earn +30 new stars!";

// Called once per row, so all cells of a row share a colour. Without a theme it falls back to a
// default-made one.
rf::Color nextRowColor() {
    My::ColorTheme* theme = My::ColorTheme::Instance();
    return theme ? theme->GetRandomDifferentColor() : rf::Color{};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Starting the level

void DailyChallengeGM::ConfigureGame() {
    // The pointer is used only to copy the level below; play then runs on the manager's own copy.
    const GameSave* level = AG::DailyGame();
    if (!level) {
        rf::log::info("DailyGame can NOT loaded!");
        MoveToHomeScene();
        return;
    }
    rf::log::debug("Load Daily");
    DailyChallenge challenge;
    challenge.game = *level;
    challenge.nextSpawnCellIndex = 0;
    // Starts at the full count; LoadGame takes off the rows it places.
    challenge.remainingRowCount = challenge.game.totalRowCount;
    dailyChallengeGame = std::move(challenge);
    // Must follow the assignment, since LoadGame returns at once when dailyChallengeGame is empty.
    LoadGame();
}

void DailyChallengeGM::LoadGame() {
    rf::log::debug("LoadDailyGame");
    if (!dailyChallengeGame) return;
    DailyChallenge& daily = *dailyChallengeGame;
    const GameSave& game = daily.game;
    levelTargetCount = 0;

    // The level's numbers were brought into range when it was read (at most 5,000 balls).
    if (ballPool()) ballPool()->Enlarge(game.ballCount * 2);
    // One call fewer than ballCount: 100 balls make 99 calls, and a count of 0 or 1 makes none.
    for (int i = 0; i < game.ballCount - 1; ++i) AddNewBall();

    rf::Color color = nextRowColor();
    int rowCounter = 0;
    int currentRow = 0;
    for (const CellData& cell : game.cells) {
        // A change of row number marks a new row, so cells of one row must be adjacent. With 5
        // initial rows stored at 6 to 10, the first cell of row 11 raises rowCounter to 6 and ends
        // the loop before it is placed, leaving nextSpawnCellIndex on it for injectNewRound.
        if (cell.row != currentRow) {
            rowTargetCount = 0;
            currentRow = cell.row;
            color = nextRowColor();
            ++rowCounter;
            if (rowCounter > game.initialSpawnRowCount) {
                rf::log::debug("initial spawn completed!");
                break;
            }
        }
        initiateOneCell(&cell, color);
        ++daily.nextSpawnCellIndex;
    }
    // 35 rows with 5 placed leave 30. The floor covers a level that announces fewer rows than it
    // starts with: 3 - 5 becomes 0.
    daily.remainingRowCount = std::max(0, daily.remainingRowCount - game.initialSpawnRowCount);
}

// ---------------------------------------------------------------------------------------------
// Rows

void DailyChallengeGM::injectNewRound() {
    if (!dailyChallengeGame) return;
    DailyChallenge& daily = *dailyChallengeGame;
    const GameSave& game = daily.game;
    const rf::Color color = nextRowColor();
    if (daily.nextSpawnCellIndex < game.CellCount()) {
        // Remembers the stored row of the next unplaced cell; the loop takes cells until that
        // number changes or the level ends.
        const int row = game.GetCell(daily.nextSpawnCellIndex).row;
        while (daily.nextSpawnCellIndex < game.CellCount()) {
            const CellData& next = game.GetCell(daily.nextSpawnCellIndex);
            if (next.row != row) {
                rowTargetCount = 0;
                break;
            }
            // A copy is moved to the entry row because the stored row is the cell's place in the
            // level, which the comparison above still needs unchanged.
            CellData placed(next);
            placed.row = AG::CONF::DailyChallenge::TARGET_PLACE_START_INDEX;
            initiateOneCell(&placed, color);
            ++daily.nextSpawnCellIndex;
        }
        // A level with more rows than it announces must not count below zero.
        daily.remainingRowCount = std::max(0, daily.remainingRowCount - 1);
    } else {
        rf::log::debug("All Rows Spawned!");
        // Drops rows that were announced but have no cells, as OnTargetKill refuses a win while
        // this count is above zero.
        daily.remainingRowCount = 0;
    }
    // After the count has changed, so the label shows the new number.
    UpdateBestText();
}

// ---------------------------------------------------------------------------------------------
// Labels

void DailyChallengeGM::UpdateScore() {
    if (ui) setLabel(ui->scoreText, std::to_string(score));
}

void DailyChallengeGM::UpdateBestText() {
    const int remaining = dailyChallengeGame ? dailyChallengeGame->remainingRowCount : 0;
    if (ui) setLabel(ui->maxScoreText, "Remain Rows: " + std::to_string(remaining));
}

// ---------------------------------------------------------------------------------------------
// Winning and losing

void DailyChallengeGM::OnTargetKill() {
    --levelTargetCount;
    rf::log::debug("OnTargetKill - levelTargetCount:{}", levelTargetCount);
    const int remaining = dailyChallengeGame ? dailyChallengeGame->remainingRowCount : 0;
    // Both counts must be used up: an empty board with rows still to come is not a win.
    if (levelTargetCount > 0 || remaining > 0) return;
    // A brick broken after the win (a line pick-up's second hit) must not pay or record again.
    if (won_) return;
    won_ = true;
    rf::log::info("Challenge successed!");
    // This also makes a later GameOver return at its first check, so a won game cannot go on to
    // record a failure.
    state = GameState::GAMEOVER;
    SlowDownGame();
    AudioCenter::PlayChallengeSucceeded();
    if (RoundWindows* launcher = gameAction.get()) {
        launcher->ShowRunSummary(currentLevel, score, false);
        // The click comes later, so the callback gets the manager back through the Ref and does
        // nothing if the cast yields null. The stars are paid in that callback, not here.
        launcher->ConfigureAndOpenGetGiftModal(AG::REWARD::CHALLENGE_SUCCEEDED, kWinMessage, [ref = rf::Ref<GM>(this)] {
            if (auto* g = dynamic_cast<DailyChallengeGM*>(ref.get())) g->DailyChallengeSuccessGetGiftClicked();
        });
    } else {
        rf::log::error("OnTargetKill: no launcher for the gift window");
    }
    // Outside the launcher branch, so the win is recorded even when no gift window can open, and
    // before the gift is collected.
    UpdateDailyChallengeHistory(AG::DAILY_CHALLENGE_STATUS::CHALLANGE_SUCCESSED);
}

void DailyChallengeGM::GameOver() {
    // Further calls after a loss or a win stop here, so the offer opens once and the failure is
    // recorded once.
    if (state == GameState::GAMEOVER) return;
    state = GameState::GAMEOVER;
    rf::log::info("Game Over!");
    setGameOverTimeScale(kGameOverTimeScale);
    IsContinueRewardAdWatched = false;
    if (RoundWindows* launcher = gameAction.get()) launcher->OpenOneMoreChanceModal();
    // Recorded before the player answers the offer, so leaving now still counts as a failure. If
    // play continues to a win, OnTargetKill replaces this status; the observer does not let a
    // failure replace a win.
    UpdateDailyChallengeHistory(AG::DAILY_CHALLENGE_STATUS::CHALLANGE_FAILED);
}

void DailyChallengeGM::ShowRestart() {
    rf::log::debug("ShowRestart");
    if (RoundWindows* launcher = gameAction.get()) {
        launcher->ShowRunSummary(currentLevel, score, false);
        launcher->OpenChallengeFailedPopupWindow();
    }
}

void DailyChallengeGM::UpdateDailyChallengeHistory(AG::DAILY_CHALLENGE_STATUS status) {
    // An empty key would be written to the history and then dropped as no day key at the next
    // load.
    if (AG::Day().empty()) {
        rf::log::error("UpdateDailyChallengeHistory: no day is being played; nothing recorded");
        return;
    }
    // The constructor loads the history file and the update saves it, so each record is applied to
    // what is on disk at that moment.
    DailyChallengeObserver observer;
    observer.UpdateDailyChallengeStatus(AG::Day(), status);
}

void DailyChallengeGM::DailyChallengeSuccessGetGiftClicked() {
    // Stars and sound come before openCalendar, which leaves this scene.
    updateStarCount(AG::REWARD::CHALLENGE_SUCCEEDED);
    AudioCenter::PlayCollectGift();
    openCalendar();
}

void DailyChallengeGM::QuitClicked() { openCalendar(); }

void DailyChallengeGM::ChallengeFailedModalRetryClicked() { openCalendar(); }

void DailyChallengeGM::openCalendar() {
    if (RoundWindows* launcher = gameAction.get()) {
        launcher->OpenDailyChallenge();
    } else {
        // Without a launcher the scene is loaded directly, with sceneAfterDaily choosing the one
        // to load.
        engine().loadScene(AG::sceneAfterDaily(AG::Scenes::DailyChallenge));
    }
}

// ---------------------------------------------------------------------------------------------
// Leaving

void DailyChallengeGM::onAppPause(bool paused) { rf::log::debug("DailyChallengeGM.onAppPause:{}", paused); }

// Only logs and does not call the base handler, which keeps whatever GM does on quitting out of a
// daily game.
void DailyChallengeGM::onAppQuit() { rf::log::debug("DailyChallengeGM.onAppQuit"); }

void DailyChallengeGM::report(rf::StateReport& r) const {
    // The base report goes first; the daily part is then added beneath its "game" entry.
    GM::report(r);
    // The day is reported even when no level is loaded; the counters appear only with one.
    nlohmann::json daily = {{"day", AG::Day()}};
    if (dailyChallengeGame) {
        daily["remainingRowCount"] = dailyChallengeGame->remainingRowCount;
        daily["nextSpawnCellIndex"] = dailyChallengeGame->nextSpawnCellIndex;
        daily["cellCount"] = dailyChallengeGame->game.CellCount();
        daily["totalRowCount"] = dailyChallengeGame->game.totalRowCount;
    }
    r.root["game"]["daily"] = std::move(daily);
}

}  // namespace rowfall
