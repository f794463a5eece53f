// NormalGM: starting a game, filling rows, checkpoints, game over, saving on the way out.
#include "round/normal_gm.h"

#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>

#include "audio/audio_center.h"
#include "content/color_theme.h"
#include "content/item.h"
#include "content/my_resources.h"
#include "foundation/utility.h"
#include "platform/core/random.h"
#include "platform/core/saturating.h"
#include "platform/log/log.h"
#include "round/ball.h"
#include "round/features.h"
#include "round/target.h"

namespace rowfall {

namespace {

constexpr float kGameOverTimeScale = 0.25f;

rf::Color nextRowColor() {
    My::ColorTheme* theme = My::ColorTheme::Instance();
    return theme ? theme->GetRandomDifferentColor() : rf::Color{};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Starting a game

void NormalGM::ConfigureGame() {
    gameCheckpoint = LoadCheckpoint().value_or(GameCheckpoint{});

    if (std::optional<GameSave> saved = Utility::LoadFile<GameSave>(AG::Files::GameSave)) {
        // A saved board is outside input: what the grid cannot hold is dropped here, with a log line,
        // and the file as it was is kept aside before the repaired board replaces it.
        bool repaired = false;
        gameSave = saved->sanitized(rowCount(), columnCount(), GameSave::SharedPlace::Board, nullptr, &repaired);
        if (gameSave.level < 1) {
            // A level below 1 cannot come from a real game; it would make counters of 0 and divide by 0.
            rf::log::warn("LoadGame: saved level {} raised to 1", gameSave.level);
            gameSave.level = 1;
            repaired = true;
        }
        if (repaired) Utility::ReplaceRepaired(gameSave, AG::Files::GameSave);
        LoadGame();
        return;
    }

    currentCheckPoint = gameCheckpoint.getLastCheckpoint();
    gameCheckpoint.RemoveLastCheckpoint();
    currentLevel = std::max(currentCheckPoint, 1);
    // One ball per level, but no more than a saved game may hold.
    const int startBalls = std::min(currentLevel, GameSave::kMaxBallCount);
    if (ballPool()) ballPool()->Enlarge(2 * startBalls);
    gameSave = GameSave{};
    for (int i = 0; i < startBalls - 1; ++i) AddNewBall();
    planTargetLocater(AG::CONF::Normal::TARGET_PLACE_START_INDEX);
    hazardSelection = std::make_unique<HazardSelection>(currentLevel);
    featureSelection = std::make_unique<FeatureSelection>(currentLevel);
    SpawnWaves();
    // The board is kept at once, and before the list without its used-up checkpoint: a game killed
    // at any moment from here on comes back, and neither the game nor the checkpoint is lost.
    HomeSaveProgress();
    saveCheckpoint();
}

void NormalGM::LoadGame() {
    levelTargetCount = 0;
    levelTotalTargetScore = 0;
    // A level below 1 cannot come from a real game; it would make counters of 0 and divide by 0.
    if (gameSave.level < 1) rf::log::warn("LoadGame: saved level {} raised to 1", gameSave.level);
    currentLevel = std::max(gameSave.level, 1);

    // The one guarded region of the game: any failure here deletes the save and goes home.
    try {
        hazardSelection = std::make_unique<HazardSelection>(currentLevel);
        featureSelection = std::make_unique<FeatureSelection>(currentLevel);

        if (ballPool()) ballPool()->Enlarge(2 * gameSave.ballCount);
        for (int i = 0; i < gameSave.ballCount - 1; ++i) AddNewBall();

        // A save from before the score and launch point were kept starts at 0, in the middle.
        if (gameSave.score) score = *gameSave.score;
        if (gameSave.launchX) MoveBall({*gameSave.launchX, firstBallPosition.y, firstBallPosition.z});

        rf::Color color = nextRowColor();
        int row = -1;
        for (const CellData& cell : gameSave.cells) {
            if (cell.row != row) {
                rowTargetCount = 0;
                color = nextRowColor();
                row = cell.row;
            }
            initiateOneCell(&cell, color);
        }
    } catch (const std::exception& e) {
        rf::log::error("LoadGame failed: {}", e.what());
        Utility::RemoveFile(AG::Files::GameSave);
        MoveToHomeScene();
    }
}

// ---------------------------------------------------------------------------------------------
// Rows

void NormalGM::injectNewRound() {
    planTargetLocater(AG::CONF::Normal::TARGET_PLACE_START_INDEX + 1);
    SpawnWaves();
}

void NormalGM::SpawnWaves() {
    const int L = currentLevel;
    if (!hazardSelection) hazardSelection = std::make_unique<HazardSelection>(L);
    if (!featureSelection) featureSelection = std::make_unique<FeatureSelection>(L);

    if (L > 1) InitAndAddTemplate(AG::Features::FeatureBall);

    const rf::Color rowColor = nextRowColor();

    // From level 150 on the base count keeps whatever value it last had.
    if (L < 50) {
        hazardCount = 2;
    } else if (L < 100) {
        hazardCount = 3;
    } else if (L < 150) {
        hazardCount = 4;
    }

    // How full the board is, measured before this row's bricks.
    const float a = static_cast<float>(levelTotalTargetScore) / static_cast<float>(std::max(L, 1));
    int extra = 0;
    if (L > 10) {
        if (a < 1.0f) {
            extra = 3;
        } else if (a < 2.0f) {
            extra = 2;
        } else if (a < 3.0f) {
            extra = 1;
        }
    }
    const int n = std::clamp(hazardCount + extra, hazardCount, std::max(hazardCount, kRowObjectLimit - featureCount));

    for (int i = 0; i < n; ++i) {
        rf::SceneObject* brick = InitAndAddTemplate(hazardSelection->GetNew());
        Target* target = brick ? brick->get<Target>() : nullptr;
        if (!target) continue;
        target->color = rowColor;
        if ((i == 1 || i == 3) && L % 5 == 0) {
            target->score = rf::addSaturated(L, L);
            target->ChangeColor();
        } else {
            target->score = L;
        }
        ++levelTargetCount;
        levelTotalTargetScore = rf::addSaturated(levelTotalTargetScore, target->score);
    }

    const int m = rf::rng().range(0, featureCount + 1);
    for (int i = 0; i < m; ++i) {
        rf::SceneObject* feature = InitAndAddTemplate(featureSelection->GetNew());
        if (!feature) continue;
        AddFeatureCross(feature->get<rowfall::FeatureCross>());
        AddFeatureGuard(feature->get<rowfall::FeatureGuard>());
        AddFeatureMirror(feature->get<rowfall::FeatureMirror>());
    }
}

rf::SceneObject* NormalGM::InitAndAddTemplate(const std::string& type) {
    rf::SceneObject* templateObject = resources ? resources->GetTemplate(type) : nullptr;
    if (!templateObject) return nullptr;
    const Slot slot = getAvailableCell();
    if (!isInsideGrid(slot.row, slot.column)) return nullptr;
    rf::SceneObject& copy = placeInCell(*templateObject, slot.row, slot.column, templateObject->rotation());
    if (type == AG::Features::FeatureBall) showSelectedSprite(copy);
    return &copy;
}

rf::SceneObject* NormalGM::InitAndAddTemplate(const Item& item) { return InitAndAddTemplate(item.type); }

// ---------------------------------------------------------------------------------------------
// Labels

void NormalGM::UpdateScore() {
    if (ui) setLabel(ui->scoreText, std::to_string(currentLevel));
    Preferences& pref = AG::Instance().pref;
    if (currentLevel > pref.BestLevel) {
        pref.BestLevel = currentLevel;
        pref.Save();
        UpdateBestText();
    }
}

void NormalGM::UpdateBestText() {
    if (ui) setLabel(ui->maxScoreText, "Best: " + std::to_string(AG::Instance().pref.BestLevel));
}

// ---------------------------------------------------------------------------------------------
// Bricks, checkpoints, game over

void NormalGM::OnTargetKill() {
    --levelTargetCount;
    rf::log::debug("OnTargetKill - levelTargetCount:{}", levelTargetCount);
    if (levelTargetCount > 0) return;
    rf::log::info("Congrats. Next Level. Save Checkpoint");
    SaveCheckPoint();
    PrepareNextRound();
}

void NormalGM::GameOver() {
    if (state == GameState::GAMEOVER) return;
    rf::log::info("Game Over!");
    state = GameState::GAMEOVER;
    setGameOverTimeScale(kGameOverTimeScale);
    IsContinueRewardAdWatched = false;
    if (RoundWindows* launcher = gameAction.get()) launcher->OpenOneMoreChanceModal();
    newBest_ = score > maxScore;
    HandleMaxScore();
    saveCheckpoint();
    // A finished game cannot be resumed.
    Utility::RemoveFile(AG::Files::GameSave);
}

void NormalGM::ShowRestart() {
    rf::log::debug("ShowRestart:{}", IsContinueRewardAdWatched);
    if (IsContinueRewardAdWatched) return;
    // A new best is a moment of its own: its fanfare instead of the game-over tune.
    if (newBest_) {
        AudioCenter::PlayNewBest();
    } else {
        AudioCenter::PlayGameOver();
    }
    if (RoundWindows* launcher = gameAction.get()) {
        launcher->ShowRunSummary(currentLevel, score, newBest_);
        launcher->OpenGameOverPopupWindow();
    }
    setGameOverTimeScale(0.0f);
}

// ---------------------------------------------------------------------------------------------
// Leaving the game

void NormalGM::onAppPause(bool paused) {
    rf::log::debug("NormalGM.onAppPause:{}", paused);
    if (!paused || state == GameState::GAMEOVER) return;
    // The window lost the focus or was minimised (or the phone went to the background): the game
    // stops behind the pause window, and the board is kept as leaving keeps it, in case the program
    // is closed from there.
    if (state == GameState::RUNNING) OpenPauseModal();
    HomeSaveProgress();
}

void NormalGM::onRoundFinished() {
    // Kept after every round, so a game killed mid-play (or a power cut) resumes where its last
    // round ended instead of losing the board and the checkpoint it used up.
    HomeSaveProgress();
}

void NormalGM::report(rf::StateReport& r) const {
    GM::report(r);
    r.root["game"]["newBest"] = newBest_;
}

void NormalGM::onAppQuit() {
    rf::log::debug("NormalGM.onAppQuit");
    if (state != GameState::GAMEOVER) HomeSaveProgress();
}

}  // namespace rowfall
