// GM, saving and continuing: the board written to "GameSave" as the grid sees it, the checkpoint
// list in "Checkpoint", and the continue after a game over (for stars or a reward video), which
// clears rows and gives the aim back.
//
// Sections: saving, checkpoints, continuing after a game over.
#include "audio/audio_center.h"
#include "foundation/utility.h"
#include "platform/core/saturating.h"
#include "platform/log/log.h"
#include "round/cell.h"
#include "round/features.h"
#include "round/gm.h"
#include "round/target.h"

namespace rowfall {

// ---------------------------------------------------------------------------------------------
// Saving

CellData GM::handleTarget(rf::SceneObject& brick) {
    if (const Target* target = brick.get<Target>()) return CellData(*target);
    // Tagged "Target" without the script: record the kind as unknown rather than guess.
    CellData c;
    c.entity = AG::Entity::Target;
    return c;
}

CellData GM::handleFeatures(rf::SceneObject& feature) {
    CellData c(feature.tag());
    c.score = 0;
    return c;
}

void GM::HomeSaveProgress() {
    // Before the first frame built the board (or when set-up stopped) there is no game to keep,
    // and an empty record must not replace a saved one.
    if (matrix().empty() || currentLevel < 1) {
        rf::log::warn("HomeSaveProgress: no game in progress; nothing saved");
        return;
    }
    gameSave.level = currentLevel;
    gameSave.ballCount = rf::countSaturated(balls.size() + newBalls.size());
    // The run resumes with its score and from where its balls last came home.
    gameSave.score = score;
    gameSave.launchX = firstBallPosition.x;
    gameSave.Clear();
    for (int i = 0; i < rowCount(); ++i) {
        for (int j = 0; j < columnCount(); ++j) {
            rf::SceneObject* o = objectAt(i, j);
            if (!o) continue;
            CellData c = o->compareTag(AG::Entity::Target) ? handleTarget(*o) : handleFeatures(*o);
            c.row = i;
            c.column = j;
            rf::log::debug("{}", c.toString());
            gameSave.AddCell(std::move(c));
        }
    }
    // Written on the store's writer thread: the fsync stays off the frame. A failure is logged there
    // and shown to the player through the write-failure notice.
    Utility::SaveFileLater(gameSave, AG::Files::GameSave);
}

// ---------------------------------------------------------------------------------------------
// Checkpoints

std::optional<GameCheckpoint> GM::LoadCheckpoint() {
    rf::log::debug("LoadCheckpoint");
    return Utility::LoadFile<GameCheckpoint>(AG::Files::Checkpoint);
}

bool GM::saveCheckpoint() {
    if (!Utility::SaveFile(gameCheckpoint, AG::Files::Checkpoint)) {
        rf::log::error("saveCheckpoint: the checkpoint list was not saved");
        return false;
    }
    return true;
}

void GM::SaveCheckPoint() {
    currentCheckPoint = currentLevel;
    if (currentLevel < 2) return;
    gameCheckpoint.addCheckpoint(currentLevel);
    // Announced only once it is on disk: a checkpoint the next game cannot start from is no news.
    if (!saveCheckpoint()) return;
    if (RoundWindows* launcher = gameAction.get()) {
        launcher->ConfigureAndOpenGrowlModal("Great! New Checkpoint is " + std::to_string(currentLevel));
    }
    AudioCenter::PlayNewCheckpoint();
}

void GM::PrepareNextRound() { rf::log::debug("PrepareNextLevel"); }

// ---------------------------------------------------------------------------------------------
// Continuing after a game over

void GM::GameOverContinueClicked() {
    rf::log::debug("GameOverContinueClicked");
    if (state != GameState::GAMEOVER || isWon()) {
        rf::log::warn("GameOverContinueClicked: the game is not over; refused");
        return;
    }
    if (AG::Instance().pref.StarCount >= AG::COST::GAMEOVER_CONTINUE) {
        ContinueAfterGameOver();
        return;
    }
    rf::log::info("Not enough star!");
    // The game-over window stays open behind the offer of free stars.
    if (RoundWindows* launcher = gameAction.get()) {
        launcher->ShowNotEnoughStarModal([ref = rf::Ref<GM>(this)] {
            if (GM* g = ref.get()) g->NOOP();
        });
    } else {
        rf::log::error("GameOverContinueClicked: no launcher");
    }
}

void GM::ContinueAfterGameOver() {
    rf::log::debug("ContinueAfterGameOver");
    if (RoundWindows* launcher = gameAction.get()) launcher->CloseGameOverModal();
    AudioCenter::PlayLastRowKillerOrThorUsed();
    updateStarCount(-AG::COST::GAMEOVER_CONTINUE);
    ContinueWithFeature();
}

void GM::ContinueAfterGameOverFromAd() {
    rf::log::debug("ContinueAfterGameOverFromAd");
    if (state != GameState::GAMEOVER) {
        rf::log::warn("ContinueAfterGameOverFromAd: the game is not over; refused");
        return;
    }
    if (isWon()) {
        rf::log::warn("ContinueAfterGameOverFromAd: the game is won; refused");
        return;
    }
    // The countdown's end must no longer open the game-over window.
    IsContinueRewardAdWatched = true;
    if (RoundWindows* launcher = gameAction.get()) launcher->ImmediateCloseOneMoreChanceModal();
    ContinueWithFeature();
}

void GM::ContinueWithFeature() {
    rf::log::debug("ContinueWithFeature");
    removeBricksBelowTheBoard();
    for (int i = 0; i < kContinueRowsCleared; ++i) LastRowClean();
    // The rows it cleared may have been the level's last bricks: a won game stays won (its gift
    // window is open over it, at its own slow motion).
    if (isWon()) {
        rf::log::debug("ContinueWithFeature: the continue won the game; it stays won");
        return;
    }
    state = GameState::RUNNING;
    ResumeGame();
    // A round whose last ball came in during the game over never ended: the board stays as it is,
    // but the player must be able to aim again.
    if (roundEndHeld_) {
        roundEndHeld_ = false;
        MergeBallsIntoFirstOneEnsure();
        enterAimingState();
    }
}

void GM::removeBricksBelowTheBoard() {
    // The brick that ended the game slid out of row 0; if a brick came down from row 1 of its
    // column, the grid no longer names it, so no row clean can reach it. Bricks the grid does not
    // hold are off the board: remove them (their points are scored as for a row clean).
    for (Target* target : engine().findAll<Target>()) {
        if (target->isKilled) continue;
        rf::SceneObject& o = target->object();
        const Cell* cell = o.get<Cell>();
        if (cell && objectAt(cell->row, cell->column) == &o) continue;
        rf::log::info("ContinueWithFeature: a brick below the board is removed ({})",
                      cell ? cell->toString() : std::string("no cell"));
        KillTarget(&o);
    }
}

void GM::NOOP() { rf::log::debug("NOOP"); }

}  // namespace rowfall
