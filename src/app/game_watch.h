#pragma once
// GameWatch: what a recorded game is at, read from the game manager after each frame the way the
// state dump reads it: level, score, volleys fired, rounds ended, how it ended. The recorder and
// the playback use the same watch, so both count the same way.
#include <string>

namespace rowfall {

struct GameReading {
    bool present = false;  // a game manager stands in the scene
    int level = 0;
    int score = 0;
    bool over = false;  // game over, or a daily game won
    bool daily = false;
    bool won = false;  // a daily game with every row in and every brick broken
    int remainingRows = 0;
    bool settled = false;       // daily: the result can no longer change (won, or "Challenge Failed" shows)
    bool roundRunning = false;  // a volley is in flight or its round is not over yet
};

class GameWatch {
  public:
    /// Reads the game after a frame.
    void afterFrame();

    [[nodiscard]] const GameReading& reading() const { return reading_; }
    /// Volleys fired since the watch began.
    [[nodiscard]] int shots() const { return shots_; }
    /// A round came to its end in the last frame.
    [[nodiscard]] bool roundEnded() const { return roundEnded_; }
    /// "won" or "lost" (daily), "over" (normal), "cut" while it goes on.
    [[nodiscard]] std::string result() const;

  private:
    GameReading reading_;
    int shots_ = 0;
    bool roundEnded_ = false;
};

}  // namespace rowfall
