#pragma once
// Autoplay: a bot that plays the game through the input a player gives: a drag to aim and a release
// to fire, the "Collect" and speed-up buttons during a volley, the booster buttons and their
// purchase window, and the continue buttons of the game-over windows. It reads the game to decide,
// and never moves a ball or calls a game operation itself, so what it finds is true of the game a
// player plays.
//
// Strategies (each repeats exactly under its seed in a headless run):
//   random   any legal aim, drawn from the bot's own random numbers
//   greedy   tries K aims spread over the legal range, each played to the end of its round on a
//            copy of the running game (a forked child process), and fires the best by value():
//            points taken off + 20 per brick broken + 15 per pick-up taken + 10 per row of room
//            left under the lowest brick; an aim that loses the game is worth nothing, one that
//            wins the daily level is worth more than any other
//   careful  greedy, with 200 per row of room left, so the lowest row weighs most
//   human    greedy, then the aim is fired with a normal noise of kHumanAimNoiseDegrees and after a
//            reaction delay of kHumanReactionFrames plus up to as many again, like a person
//
// The trials fork the whole process at the decision point (copy-on-write: the child has the real
// state, statics and all) and the child plays the aim headless with fixed frames, sound, log and
// the video network switched off, writes into a scratch data folder, reports and exits. The
// parent's game is untouched. A child that does not answer in kTrialTimeoutSeconds is killed and
// its aim counts as the worst.
#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/object.h"

namespace rf {
class Engine;
}  // namespace rf

namespace rowfall {

class Target;

enum class Strategy { Random, Greedy, Careful, Human };
[[nodiscard]] std::optional<Strategy> parseStrategy(std::string_view name);
[[nodiscard]] const char* strategyName(Strategy s);

/// How the bot continues a lost game: not at all, for stars (the game-over window), or by a video.
enum class ContinueWith { None, Stars, Video };
[[nodiscard]] std::optional<ContinueWith> parseContinueWith(std::string_view name);

/// Legal aims, degrees counter-clockwise from the right: anything the aim input fires upward.
inline constexpr float kMinAimDegrees = 8.0f;
inline constexpr float kMaxAimDegrees = 172.0f;
/// The human strategy's aim noise (one standard deviation) and least reaction delay.
inline constexpr float kHumanAimNoiseDegrees = 1.5f;
inline constexpr int kHumanReactionFrames = 30;
/// Frames a volley may fly before the bot calls it home with "Collect".
inline constexpr int kCollectPatienceFrames = 20 * 60;
/// A game that lasts longer than this many frames is stopped ("frame-limit").
inline constexpr std::int64_t kMaxGameFrames = 20'000'000;
/// Nor may it go this many frames without a shot (a window the bot does not know, say).
inline constexpr int kMaxFramesWithoutShot = 3 * 60 * 60;
inline constexpr double kTrialTimeoutSeconds = 10.0;

struct BotOptions {
    Strategy strategy = Strategy::Greedy;
    int aims = 24;  // K of the greedy strategies
    bool boosters = false;
    ContinueWith continueWith = ContinueWith::None;
    int maxContinues = 1;
    int maxLevel = 0;  // 0: no cap
    std::uint64_t seed = 1;
    int trialJobs = 1;             // trial children at a time
    bool newGameAfterEnd = false;  // a demo: "Try Again" after every game over
    bool daily = false;            // starts on the calendar and plays the selected day
};

/// The board when a level's aim begins (one row of levels.csv per level and game).
struct LevelSample {
    int level = 0;
    int balls = 0;
    int brickPoints = 0;
    int rows = 0;
};

/// One game as the bot saw it (one row of games.csv).
struct GameRecord {
    std::string strategy;
    std::uint64_t seed = 0;
    std::string mode = "normal";
    std::string day;
    int finalLevel = 0;
    int score = 0;
    int shots = 0;
    int balls = 0;
    int stars = 0;                       // stars collected from pick-ups
    std::map<std::string, int> pickups;  // ball, star, line, guard, mirror
    int boosters = 0;
    int continues = 0;
    std::string cause;  // bottom, won, max-level, frame-limit
    std::int64_t frames = 0;
    double wallSeconds = 0.0;
    std::vector<LevelSample> levels;
    std::vector<float> aims;  // every shot's direction as the game took it, degrees
};
[[nodiscard]] nlohmann::json toJson(const GameRecord& record);
/// The pick-up kinds of a record, in column order.
[[nodiscard]] const std::vector<std::string>& pickupKinds();

/// What one aim did to the board by the end of its round (and the board's slide).
struct TrialOutcome {
    bool played = false;  // false: the child failed or timed out
    bool gameOver = false;
    bool won = false;  // the daily level was cleared: better than any aim that leaves it open
    int pointsTaken = 0;
    int bricksBroken = 0;
    int pickupsTaken = 0;
    int roomRows = 0;  // free rows under the lowest brick after the round
};
/// The strategy's value of an outcome; higher is better.
[[nodiscard]] double trialValue(Strategy strategy, const TrialOutcome& outcome);

class Autoplay {
  public:
    Autoplay(rf::Engine& engine, BotOptions options);

    /// Before every frame, after the frame's own input was gathered: reads the game and gives
    /// this frame's input (a pointer down, move or up).
    void beforeFrame();
    /// The game is over for the bot: record() is complete.
    [[nodiscard]] bool finished() const { return finished_; }
    [[nodiscard]] const GameRecord& record() const { return record_; }
    [[nodiscard]] const BotOptions& options() const { return options_; }

  private:
    enum class Phase { Waiting, Dragging, Flying, Booster, GameOver };
    struct PointerStep {
        enum Kind { Down, Move, Up } kind;
        rf::Vec2 at;
    };
    struct FeatureSeen {
        rf::Ref<rf::SceneObject> object;
        std::string kind;
        int row = 0;
    };

    void decide();
    void fly();
    void gameOver();
    void boosterWindow();
    void finish(const std::string& cause);
    [[nodiscard]] bool click(const std::string& name);
    void queueAim(float degrees);
    [[nodiscard]] float chooseAim();
    [[nodiscard]] std::vector<TrialOutcome> runTrials(const std::vector<float>& aims);
    [[nodiscard]] TrialOutcome playTrial(float degrees);
    void snapshotBoard();
    [[nodiscard]] TrialOutcome outcomeSinceSnapshot() const;
    void countPickups();
    [[nodiscard]] bool maybeBooster();
    [[nodiscard]] std::string topWindowName() const;

    rf::Engine& engine_;
    BotOptions options_;
    GameRecord record_;
    std::mt19937_64 random_;
    Phase phase_ = Phase::Waiting;
    std::vector<PointerStep> steps_;  // this frame's pointer input first
    std::size_t nextStep_ = 0;
    int settleFrames_ = 0;
    int delayFrames_ = 0;
    int flyingFrames_ = 0;
    int phaseFrames_ = 0;
    int framesSinceShot_ = 0;
    bool roundStarted_ = false;
    bool finished_ = false;
    bool inTrial_ = false;
    bool trialDone_ = false;
    int lastSampledLevel_ = -1;
    int boosterLevel_ = -1;       // one booster a level at most
    bool boughtBooster_ = false;  // its purchase window's OK is pressed once
    int lastStars_ = 0;
    // The board before the shot, for what the volley broke and took.
    std::vector<std::pair<rf::Ref<Target>, int>> bricksBefore_;  // and its row
    std::vector<FeatureSeen> featuresBefore_;
    int scoreBefore_ = 0;
    int starsBefore_ = 0;
    std::uint64_t startTicks_ = 0;
};

}  // namespace rowfall
