#pragma once
// A game manager with no mode behind it, for tests that need a GM in the scene but not a game: it
// counts the calls of the eight mode operations and does nothing else. Its first frame and its
// after-frame step do nothing either, so it never looks for the game screen's partners; a test
// that needs a round running says so in its own onFirstFrame.
#include "round/gm.h"

namespace rowfall::test {

class StubGM : public GM {
  public:
    int restarts = 0;
    int gameOvers = 0;
    int configures = 0;
    int newRounds = 0;
    int targetKills = 0;
    int loads = 0;

    void ShowRestart() override { ++restarts; }
    void GameOver() override { ++gameOvers; }
    void ConfigureGame() override { ++configures; }
    void injectNewRound() override { ++newRounds; }
    void UpdateScore() override {}
    void UpdateBestText() override {}
    void OnTargetKill() override { ++targetKills; }
    void LoadGame() override { ++loads; }
    void onFirstFrame() override {}
    void onAfterFrame() override {}
};

}  // namespace rowfall::test
