#pragma once
// AttractMode: the home screen left alone for kIdleSeconds plays a muted demo game, the `human` bot
// playing game after game, until the player touches anything (a press, a move of the pointer, a
// key or a controller button), which ends the demo and brings the home screen back; that first
// input only wakes the screen.
//
// The demo must leave no trace: while it plays, the data folder is a scratch folder of its own
// (so the board it saves, its checkpoints and its records go there), the player's preferences are
// kept aside and put back, and the scratch folder is removed at the end.
#include <memory>
#include <string>

#include "platform/core/math.h"

namespace rf {
class Engine;
}  // namespace rf

namespace rowfall {

class Autoplay;

class AttractMode {
  public:
    static constexpr float kIdleSeconds = 30.0f;

    AttractMode(rf::Engine& engine, int trialJobs);
    ~AttractMode();
    AttractMode(const AttractMode&) = delete;
    AttractMode& operator=(const AttractMode&) = delete;

    /// Every frame, after the frame's input was gathered and before the frame runs.
    void beforeFrame(float seconds);
    [[nodiscard]] bool playing() const { return bot_ != nullptr; }
    /// Ends a demo now: the player's folder and preferences come back, and with `reloadHome` the
    /// home screen (not while the program quits: the engine may be gone by then).
    void stop(bool reloadHome = true);

  private:
    void start();
    [[nodiscard]] bool anyInput();

    struct KeptPreferences {
        bool sound = true, music = true;
        std::string ball;
        int stars = 0, bestScore = 0, bestLevel = 0;
        bool soundStatus = false;
    };

    rf::Engine& engine_;
    int trialJobs_;
    float idle_ = 0.0f;
    rf::Vec2 lastPointer_{};
    std::unique_ptr<Autoplay> bot_;
    std::string playerRoot_;
    std::string scratchRoot_;
    KeptPreferences kept_;
    int demoGames_ = 0;
};

}  // namespace rowfall
