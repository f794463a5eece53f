#pragma once
// NormalGM: the game manager of the endless mode. Every round is a level; each new row holds a ball
// pick-up (from level 2), a number of bricks that grows with the level and with how empty the board
// is, and at most one other pick-up. A cleared board becomes a checkpoint a later game may start
// from; the best level is kept; a brick at the bottom opens "One More Chance".
#include <memory>
#include <string>

#include "content/feature_selection.h"
#include "content/hazard_selection.h"
#include "round/gm.h"

namespace rowfall {

struct Item;

class NormalGM : public GM {
  public:
    /// Made once per game, for the level it started at.
    std::unique_ptr<HazardSelection> hazardSelection;
    std::unique_ptr<FeatureSelection> featureSelection;

    /// The most bricks a row may hold besides its pick-ups: 7 - featureCount.
    static constexpr int kRowObjectLimit = 7;

    void ShowRestart() override;
    void GameOver() override;
    /// A saved board if there is one, otherwise a new game from the highest checkpoint.
    void ConfigureGame() override;
    void injectNewRound() override;
    void UpdateScore() override;
    void UpdateBestText() override;
    void OnTargetKill() override;
    /// Rebuilds the board of gameSave; on any failure deletes the save and goes home.
    void LoadGame() override;

    /// Fills the planned row (L = currentLevel).
    void SpawnWaves();
    /// One object of `type` in a free cell of the planned row; null if there is no template or cell.
    rf::SceneObject* InitAndAddTemplate(const std::string& type);
    rf::SceneObject* InitAndAddTemplate(const Item& item);

    /** the app goes to the background: saves the board on iOS only (other platforms keep playing) */
    void onAppPause(bool paused) override;
    /// Saves the board after every finished round.
    void onRoundFinished() override;
    /** the app quits: saves the board unless the game is over */
    void onAppQuit() override;
    /** the base game state, plus whether the last game over set a new best ("game.newBest") */
    void report(rf::StateReport& r) const override;

  private:
    /// The last game over beat the best score: the game-over window celebrates it.
    bool newBest_ = false;
};

}  // namespace rowfall
