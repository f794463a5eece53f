/*
 * Plays the game as a bot through the same pointer input a player uses, one call to beforeFrame()
 * per frame. Each call either feeds the next queued pointer step or, with the queue empty, lets
 * the current phase act: wait for a settled board, buy a booster, follow a shot, or deal with the
 * end of a game. A shot's aim comes from trial shots scored by trialValue(), except for the random
 * strategy. A snapshot of the board taken before a shot is compared with the board afterwards to
 * tell what the shot broke and took, and the totals gather in one GameRecord.
 */
#include "app/autoplay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "foundation/ag.h"
#include "platform/ads/sponsor_clip.h"
#include "platform/ads/video_ad_system.h"
#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "platform/ui/modal_window.h"
#include "platform/ui/ui_system.h"
#include "round/ball.h"
#include "round/gm.h"
#include "round/target.h"

namespace rowfall {

namespace {

constexpr float kPi = 3.14159265358979f;
/// Frames between the end of a round and the next aim: the board's slide is over by then.
constexpr int kSettleFrames = 80;
/// Frames a drag's pointer moves over between its press and its release.
constexpr int kDragMoveFrames = 4;
// A human drag takes 14 frames in all, these 12 moves plus the press and the release; the other
// strategies take 6.
constexpr int kHumanDragMoveFrames = 12;
/// How far the pointer is dragged, as a share of the window's width.
constexpr float kDragLengthShare = 0.3f;
/// The fastest the speed-up button goes (two presses from the base speed).
constexpr float kTopBallSpeed = 35.0f;
/// Frames the bot waits on a window it does not expect before it gives the game up.
constexpr int kStuckWindowFrames = 60 * 60;

// The three line-clearing tags share one kind, and an unknown tag gives an empty string, which
// snapshotBoard() takes as "not a pick-up". A kind returned here must also be in pickupKinds(), or
// toJson() leaves its count out.
std::string pickupKind(std::string_view tag) {
    if (tag == "FeatureBall") return "ball";
    if (tag == "FeatureStar") return "star";
    if (tag == "FeatureHorizontal" || tag == "FeatureVertical" || tag == "FeatureCross") return "line";
    if (tag == "FeatureGuard") return "guard";
    if (tag == "FeatureMirror") return "mirror";
    return {};
}

std::uint64_t nowTicks() {
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// The ticks are raw steady_clock counts, so only values from nowTicks() may be passed in; a change
// of the system's time does not disturb the result.
double secondsSince(std::uint64_t ticks) {
    const auto d = std::chrono::steady_clock::duration(static_cast<std::chrono::steady_clock::rep>(nowTicks() - ticks));
    return std::chrono::duration<double>(d).count();
}

// Both lists can hold references whose ball is gone, so the live ones are counted rather than the
// sizes added.
int ballCount(const GM& gm) {
    const auto alive = [](const std::vector<rf::Ref<Ball>>& list) {
        return static_cast<int>(std::count_if(list.begin(), list.end(), [](const auto& b) { return bool(b); }));
    };
    return alive(gm.balls) + alive(gm.newBalls);
}

/// The lowest row holding a brick, or the row count when there is none.
int lowestBrickRow(const GM& gm) {
    // Row 0 is the bottom, so a larger result means more room. An empty board gives the row count,
    // one more than the highest row, and so ranks above every board with a brick.
    const int row = gm.board().lastRow(GM::isBrick);
    return row < 0 ? gm.rowCount() : row;
}

}  // namespace

// Accepts exactly the names strategyName() gives; the match is case-sensitive, and anything else
// is nullopt for the caller to handle.
std::optional<Strategy> parseStrategy(std::string_view name) {
    if (name == "random") return Strategy::Random;
    if (name == "greedy") return Strategy::Greedy;
    if (name == "careful") return Strategy::Careful;
    if (name == "human") return Strategy::Human;
    return std::nullopt;
}

const char* strategyName(Strategy s) {
    switch (s) {
        case Strategy::Random:
            return "random";
        case Strategy::Greedy:
            return "greedy";
        case Strategy::Careful:
            return "careful";
        case Strategy::Human:
            return "human";
    }
    return "?";
}

std::optional<ContinueWith> parseContinueWith(std::string_view name) {
    if (name == "none") return ContinueWith::None;
    if (name == "stars") return ContinueWith::Stars;
    if (name == "video") return ContinueWith::Video;
    return std::nullopt;
}

const std::vector<std::string>& pickupKinds() {
    static const std::vector<std::string> kinds = {"ball", "star", "line", "guard", "mirror"};
    return kinds;
}

// Ranks trial outcomes for chooseAim(). The fixed values lie far outside ordinary scores, so a win
// beats everything, a lost game loses to any surviving shot, and an aim that was not played ranks
// below even a loss.
double trialValue(Strategy strategy, const TrialOutcome& o) {
    if (!o.played) return -2e9;
    if (o.won) return 1e9;
    if (o.gameOver) return -1e9;
    // Careful pays 200 for each free row instead of 10. With 30 points, 3 bricks, 1 pick-up and 4
    // free rows, greedy gets 30 + 60 + 15 + 40 = 145, careful 30 + 60 + 15 + 800 = 905.
    const double room = strategy == Strategy::Careful ? 200.0 : 10.0;
    return o.pointsTaken + 20.0 * o.bricksBroken + 15.0 * o.pickupsTaken + room * o.roomRows;
}

nlohmann::json toJson(const GameRecord& r) {
    nlohmann::json pickups = nlohmann::json::object();
    // Every known kind is written, with 0 when none was taken, so reports have the same keys
    // whatever happened in the game.
    for (const std::string& kind : pickupKinds()) {
        const auto it = r.pickups.find(kind);
        pickups[kind] = it == r.pickups.end() ? 0 : it->second;
    }
    nlohmann::json levels = nlohmann::json::array();
    // Each sample becomes a bare array in the order level, balls, brick points, rows: level 3 with
    // 12 balls and 90 points over 4 rows is [3,12,90,4]. Readers depend on that order.
    for (const LevelSample& s : r.levels) levels.push_back({s.level, s.balls, s.brickPoints, s.rows});
    return {{"strategy", r.strategy},
            {"seed", r.seed},
            {"mode", r.mode},
            {"day", r.day},
            {"finalLevel", r.finalLevel},
            {"score", r.score},
            {"shots", r.shots},
            {"balls", r.balls},
            {"stars", r.stars},
            {"pickups", pickups},
            {"boosters", r.boosters},
            {"continues", r.continues},
            {"cause", r.cause},
            {"frames", r.frames},
            {"wallSeconds", r.wallSeconds},
            {"levels", levels},
            {"aims", r.aims}};
}

// The bot draws from its own generator, seeded from the options alone, so the same seed gives the
// same sequence of draws. The XOR keeps that sequence apart from a generator seeded with the plain
// number.
Autoplay::Autoplay(rf::Engine& engine, BotOptions options)
    : engine_(engine), options_(options), random_(options.seed ^ 0x726f7766616c6cULL) {
    record_.strategy = strategyName(options_.strategy);
    record_.seed = options_.seed;
    record_.mode = options_.daily ? "daily" : "normal";
    startTicks_ = nowTicks();
}

std::string Autoplay::topWindowName() const {
    const rf::ModalWindow* top = rf::UiSystem::of(engine_).topWindow();
    return top ? top->object().name() : std::string{};
}

// Replaces the queue with a press and a release, which beforeFrame() feeds over two frames. True
// means only that a point to click was found and queued; on false the queue is untouched.
bool Autoplay::click(const std::string& name) {
    std::string error;
    const auto at = rf::UiSystem::of(engine_).clickPoint(name, error);
    if (!at) return false;
    steps_ = {{PointerStep::Down, *at}, {PointerStep::Up, *at}};
    nextStep_ = 0;
    return true;
}

void Autoplay::queueAim(float degrees) {
    const rf::Vec2 screen = engine_.input().screenSize();
    const AG& ag = AG::Instance();
    // Press in the middle of the band between the panels, where a touch-down starts an aim.
    const rf::Vec2 from{screen.x * 0.5f,
                        (ag.bottomPanelHeightInScreenCoordinate + ag.topPanelHeightInScreenCoordinate) * 0.5f};
    // The angle runs from the x axis towards positive y. In a window 1000 pixels wide, 90 degrees
    // ends the drag 300 pixels along y from the press, and 0 degrees 300 pixels along x.
    const float a = degrees * kPi / 180.0f;
    const rf::Vec2 to = from + rf::Vec2{std::cos(a), std::sin(a)} * (screen.x * kDragLengthShare);
    const int moves = options_.strategy == Strategy::Human && !inTrial_ ? kHumanDragMoveFrames : kDragMoveFrames;
    steps_.clear();
    nextStep_ = 0;
    // The last move already reaches the end point, so the release happens where the pointer lies
    // and does not change the aim.
    steps_.push_back({PointerStep::Down, from});
    for (int i = 1; i <= moves; ++i)
        steps_.push_back({PointerStep::Move, from + (to - from) * (static_cast<float>(i) / moves)});
    steps_.push_back({PointerStep::Up, to});
}

void Autoplay::beforeFrame() {
    if (finished_) return;
    ++record_.frames;
    ++phaseFrames_;
    rf::Input& in = engine_.input();
    // One step per frame, and nothing else until the queue is empty: a decision made halfway would
    // overwrite the steps and leave the pointer pressed.
    if (nextStep_ < steps_.size()) {
        const PointerStep step = steps_[nextStep_++];
        if (step.kind == PointerStep::Down) in.pointerDown(step.at);
        if (step.kind == PointerStep::Move) in.pointerMove(step.at);
        if (step.kind == PointerStep::Up) in.pointerUp(step.at);
        return;
    }
    // Two limits end a game that gets nowhere: its total frames, and the frames since the last
    // shot. The second count stands still while steps are being fed, and fly() sets it back to 0
    // after each release.
    if (record_.frames > kMaxGameFrames || ++framesSinceShot_ > kMaxFramesWithoutShot) return finish("frame-limit");

    GM* gm = GM::getInstance();
    if (gm == nullptr) {
        // The calendar of a daily run: its PLAY button starts the selected day.
        if (options_.daily && engine_.activeSceneName() == AG::Scenes::DailyChallenge && phaseFrames_ > 30) {
            // The frame count restarts only when the button was found, so a missing button is
            // looked for again on the next frame, while a click gets time to take effect.
            if (click("PlayButton")) phaseFrames_ = 0;
        }
        return;
    }
    // The end is looked for before the phase is, since a game can end in the middle of a flight or
    // while a booster is handled.
    if (gm->state == GameState::GAMEOVER || topWindowName() == AG::Modals::ChallengeSucceeded() ||
        topWindowName() == AG::Modals::ChallengeFailed()) {
        if (phase_ != Phase::GameOver) {
            // The round that ended the game never gets to the count in fly(), so its pick-ups are
            // counted here, once, on the way into the phase.
            if (phase_ == Phase::Flying) countPickups();
            phase_ = Phase::GameOver;
            phaseFrames_ = 0;
        }
        return gameOver();
    }
    switch (phase_) {
        case Phase::GameOver:  // continued
            // Getting here in this phase means the game no longer counts as ended, so play goes on
            // after the full settling wait.
            phase_ = Phase::Waiting;
            settleFrames_ = 0;
            return;
        case Phase::Booster:
            return boosterWindow();
        case Phase::Dragging:
        case Phase::Flying:
            return fly();
        case Phase::Waiting:
            return decide();
    }
}

void Autoplay::decide() {
    GM* gm = GM::getInstance();
    const bool ready = gm->state == GameState::RUNNING && gm->isCurrentRoundFinished && gm->isFireFinished &&
                       rf::UiSystem::of(engine_).topWindow() == nullptr;
    if (!ready) {
        // The ready frames must follow one another: a single frame that is not ready starts the
        // count again.
        settleFrames_ = 0;
        return;
    }
    // Passes on the 80th ready frame in a row. The count keeps growing after that, so the frames
    // of a reaction delay come through here too.
    if (++settleFrames_ < kSettleFrames) return;
    // Samples once per level. A refused shot or a bought booster brings the bot back on the same
    // level, which must not add a second entry or draw a new delay.
    if (lastSampledLevel_ != gm->currentLevel) {
        lastSampledLevel_ = gm->currentLevel;
        LevelSample s;
        s.level = gm->currentLevel;
        s.balls = ballCount(*gm);
        std::vector<bool> rowUsed(static_cast<std::size_t>(std::max(gm->rowCount(), 0)), false);
        for (int row = 0; row < gm->rowCount(); ++row)
            for (int column = 0; column < gm->columnCount(); ++column)
                if (rf::SceneObject* o = gm->objectAt(row, column)) {
                    if (const Target* t = o->get<Target>()) {
                        s.brickPoints += t->score;
                        rowUsed[static_cast<std::size_t>(row)] = true;
                    }
                }
        s.rows = static_cast<int>(std::count(rowUsed.begin(), rowUsed.end(), true));
        record_.levels.push_back(s);
        record_.finalLevel = gm->currentLevel;
        record_.score = gm->score;
        record_.balls = s.balls;
        if (options_.maxLevel > 0 && gm->currentLevel >= options_.maxLevel) return finish("max-level");
        // The delay is between one and just under two times kHumanReactionFrames, drawn anew for
        // each level.
        if (options_.strategy == Strategy::Human)
            delayFrames_ = kHumanReactionFrames + static_cast<int>(random_() % kHumanReactionFrames);
    }
    if (delayFrames_ > 0) {
        --delayFrames_;
        return;
    }
    if (options_.boosters && maybeBooster()) return;
    const float aim = chooseAim();
    // Must come right before the shot and after any booster: countPickups() compares against this
    // board, and the star count taken here already has the booster's price off it.
    snapshotBoard();
    queueAim(aim);
    phase_ = Phase::Dragging;
    phaseFrames_ = 0;
    roundStarted_ = false;
    flyingFrames_ = 0;
}

bool Autoplay::maybeBooster() {
    GM* gm = GM::getInstance();
    const int stars = AG::Instance().pref.StarCount;
    const int room = lowestBrickRow(*gm);
    int points = 0;
    // Leaves the points of the newest sample, which decide() has just made for this level, or 0
    // when there is none.
    for (const LevelSample& s : record_.levels) points = s.brickPoints;
    const int balls = std::max(1, ballCount(*gm));
    // The last row one step from the bottom: clean it. A board far heavier than the volley: halve it.
    const char* button = nullptr;
    // Row 0 or 1 is the danger zone, and this case goes first because it can save the game.
    // Otherwise, with 10 balls, the halving needs more than 120 brick points.
    if (room <= 1 && stars >= AG::COST::LAST_ROW_KILLER_COST) {
        button = "LastRowKiller";
    } else if (stars >= AG::COST::HALF_REDUCER_COST && points > 12 * balls) {
        button = "HalfReducer";
    }
    // The click comes last since it fills the queue, and must not do so when the booster is ruled
    // out. One booster per level at most; if the button cannot be clicked, the bot simply aims.
    if (button == nullptr || boosterLevel_ == gm->currentLevel || !click(button)) return false;
    boosterLevel_ = gm->currentLevel;
    boughtBooster_ = false;
    phase_ = Phase::Booster;
    phaseFrames_ = 0;
    return true;
}

void Autoplay::boosterWindow() {
    const std::string top = topWindowName();
    if (top == AG::Modals::BuyConfirm()) {
        // The window can stay up for some frames after the click, so the flag keeps the bot from
        // buying and counting twice.
        if (!boughtBooster_ && click("BuyConfirmBuy")) {
            boughtBooster_ = true;
            ++record_.boosters;
        }
        return;
    }
    if (!top.empty()) {
        // Any other window (not enough stars after all): close it the way a player would.
        if (phaseFrames_ > 30) {
            engine_.input().keyDown(rf::Key::Escape);
            phaseFrames_ = 0;
        }
        return;
    }
    // Just after the booster's button is pressed its window may not be up yet, so a few frames
    // must pass before no window means the purchase is over.
    if (phaseFrames_ > 10) {
        phase_ = Phase::Waiting;
        // A full count lets decide() act on its next ready frame instead of waiting another 80; if
        // that frame is not ready, the whole wait applies.
        settleFrames_ = kSettleFrames;
    }
}

void Autoplay::fly() {
    GM* gm = GM::getInstance();
    if (phase_ == Phase::Dragging) {
        // The release was the last step: the game has the shot, or refused it (then aim again).
        phase_ = Phase::Flying;
        phaseFrames_ = 0;
        // Counted on release, before it is known whether the game took the shot; a refusal takes
        // it back below.
        if (!inTrial_) ++record_.shots;
        framesSinceShot_ = 0;
        return;
    }
    // The flag still reads finished from the previous round until the new one begins.
    // roundStarted_ remembers having seen it go false, so the old "finished" is not taken for the
    // end of this shot.
    if (!gm->isCurrentRoundFinished) {
        if (!roundStarted_ && !inTrial_) {
            // Records the direction the game really fired in, once per round, and not the angle
            // asked for: a direction of (0, 1) is stored as 90 degrees.
            const rf::Vec2 d = gm->shot().direction;
            record_.aims.push_back(std::atan2(d.y, d.x) * 180.0f / kPi);
        }
        roundStarted_ = true;
    }
    if (!roundStarted_) {
        if (phaseFrames_ > 30) {  // the shot was refused: try again
            phase_ = Phase::Waiting;
            settleFrames_ = kSettleFrames;
            if (!inTrial_) --record_.shots;
        }
        return;
    }
    if (gm->isCurrentRoundFinished) {
        // A trial only reports that it is over. It leaves the pick-ups and the phase alone, so
        // that trial shots do not get into the record.
        if (inTrial_) {
            trialDone_ = true;
            return;
        }
        countPickups();
        phase_ = Phase::Waiting;
        settleFrames_ = 0;
        return;
    }
    ++flyingFrames_;
    // Only frames in flight count towards the patience. If the button is not there, the count
    // stays over the limit and the click is tried again each frame.
    if (flyingFrames_ > kCollectPatienceFrames) {
        if (click("CircuitBreaker")) flyingFrames_ = 0;
        return;
    }
    // The speed-up tab, pressed until the top speed, as soon as it slides in.
    if (gm->shot().speed < kTopBallSpeed - 0.5f && flyingFrames_ > 2 * 60 && flyingFrames_ % 6 == 0)
        (void)click("Accelerator");
}

void Autoplay::gameOver() {
    GM* gm = GM::getInstance();
    const std::string top = topWindowName();
    if (rf::ads::SponsorClip* clip = rf::ads::VideoAdSystem::of(engine_).clip(); clip && clip->playing()) {
        // While a clip plays no window is handled, and the clip is closed only once it counts as
        // watched.
        if (clip->watched()) (void)click("VideoClose");
        return;
    }
    // A won daily level pays through the gift window; the game says it is won whatever window is up.
    if (gm->isWon() || top == AG::Modals::ChallengeSucceeded()) {
        record_.finalLevel = gm->currentLevel;
        record_.score = gm->score;
        return finish("won");
    }
    const bool canContinue = record_.continues < options_.maxContinues;
    if (top == AG::Modals::OneMoreChanceModal()) {
        // Each accepted offer uses up one of maxContinues, counted at the click. With none left,
        // the video strategy lets the count-down run out by itself.
        if (canContinue && options_.continueWith == ContinueWith::Video && click("OneMoreChanceWatch")) {
            ++record_.continues;
            return;
        }
        // Not this way: let the count-down end now rather than wait for it.
        if (phaseFrames_ > 20 && options_.continueWith != ContinueWith::Video) (void)click("OneMoreChanceSkip");
        return;
    }
    if (top == AG::Modals::GameOver()) {
        if (canContinue && options_.continueWith == ContinueWith::Stars &&
            AG::Instance().pref.StarCount >= AG::COST::GAMEOVER_CONTINUE && click("GameOverContinue")) {
            ++record_.continues;
            return;
        }
        if (options_.newGameAfterEnd) {
            if (phaseFrames_ > 90 && click("GameOverTryAgain")) {
                record_ = GameRecord{};
                record_.strategy = strategyName(options_.strategy);
                record_.seed = options_.seed;
                // No level has this number, so the new game's first level is sampled even if the
                // last game ended on the same one.
                lastSampledLevel_ = -1;
                phaseFrames_ = 0;
            }
            return;
        }
        return finish("bottom");
    }
    if (top == AG::Modals::ChallengeFailed()) return finish("bottom");
    // Covers an unexpected window, or none at all: after 3600 frames in this phase the game is
    // recorded as lost, so the run cannot hang here.
    if (phaseFrames_ > kStuckWindowFrames) finish("bottom");
}

void Autoplay::finish(const std::string& cause) {
    // The first cause stands; later calls change nothing, and beforeFrame() does nothing from then
    // on.
    if (finished_) return;
    // Without a running game the record keeps the values last stored in it.
    if (GM* gm = GM::getInstance()) {
        record_.finalLevel = gm->currentLevel;
        record_.score = gm->score;
        record_.balls = ballCount(*gm);
    }
    record_.cause = cause;
    record_.wallSeconds = secondsSince(startTicks_);
    finished_ = true;
    rf::log::info("autoplay: {} game over at level {} ({})", record_.strategy, record_.finalLevel, cause);
}

void Autoplay::snapshotBoard() {
    GM* gm = GM::getInstance();
    bricksBefore_.clear();
    featuresBefore_.clear();
    for (int row = 0; row < gm->rowCount(); ++row)
        for (int column = 0; column < gm->columnCount(); ++column)
            if (rf::SceneObject* o = gm->objectAt(row, column)) {
                // Bricks are tested first, so a brick is never listed as a pick-up. The references
                // read as empty once their object is gone, which is how the later counts find what
                // was broken or taken.
                if (Target* t = o->get<Target>()) {
                    bricksBefore_.emplace_back(t, row);
                } else if (std::string kind = pickupKind(o->tag()); !kind.empty()) {
                    featuresBefore_.push_back({rf::Ref<rf::SceneObject>(o), kind, row});
                }
            }
    scoreBefore_ = gm->score;
    starsBefore_ = AG::Instance().pref.StarCount;
}

TrialOutcome Autoplay::outcomeSinceSnapshot() const {
    const GM* gm = GM::getInstance();
    TrialOutcome o;
    o.played = true;
    // A brick left on the lowest row slides off the board with the advance: the game is over,
    // though the game notices it only during the slide.
    const bool slidOff =
        std::any_of(bricksBefore_.begin(), bricksBefore_.end(), [](const auto& b) { return b.first && b.second == 0; });
    // A won daily level ends the game too (the state says GAMEOVER), but as the best outcome.
    o.won = gm->isWon();
    // The win is settled first, because it also sets GAMEOVER and would otherwise score as a loss.
    // A brick still alive on row 0 makes the outcome a loss even while the state says RUNNING.
    o.gameOver = !o.won && (gm->state == GameState::GAMEOVER || slidOff);
    o.pointsTaken = gm->score - scoreBefore_;
    o.bricksBroken = static_cast<int>(
        std::count_if(bricksBefore_.begin(), bricksBefore_.end(), [](const auto& b) { return !b.first; }));
    // A pick-up that is gone and was not on the lowest row (which slides off untaken) was taken.
    o.pickupsTaken = static_cast<int>(std::count_if(featuresBefore_.begin(), featuresBefore_.end(),
                                                    [](const FeatureSeen& f) { return !f.object && f.row > 0; }));
    o.roomRows = lowestBrickRow(*gm);
    return o;
}

void Autoplay::countPickups() {
    for (const FeatureSeen& f : featuresBefore_)
        if (!f.object && f.row > 0) ++record_.pickups[f.kind];
    // Clearing the list and moving the star mark forward means a second call before the next
    // snapshot adds nothing twice.
    featuresBefore_.clear();
    const int stars = AG::Instance().pref.StarCount;
    // Only gains are added, so stars spent on a continue do not lower the total of stars
    // collected.
    if (stars > starsBefore_) record_.stars += stars - starsBefore_;
    starsBefore_ = stars;
    if (GM* gm = GM::getInstance()) {
        record_.score = gm->score;
        record_.balls = ballCount(*gm);
    }
}

float Autoplay::chooseAim() {
    if (options_.strategy == Strategy::Random) {
        std::uniform_real_distribution<float> any(kMinAimDegrees, kMaxAimDegrees);
        return any(random_);
    }
    // At least two aims, since the spacing divides by k - 1. Both ends are included: 5 aims lie at
    // 0, 1/4, 1/2, 3/4 and all of the range.
    const int k = std::max(2, options_.aims);
    std::vector<float> aims;
    for (int i = 0; i < k; ++i)
        aims.push_back(kMinAimDegrees + (kMaxAimDegrees - kMinAimDegrees) * static_cast<float>(i) / float(k - 1));
    const std::vector<TrialOutcome> outcomes = runTrials(aims);
    std::size_t best = 0;
    // Outcomes are matched to aims by index, so runTrials() must keep their order. Only a strictly
    // better value replaces the best, so a tie goes to the smaller angle.
    for (std::size_t i = 1; i < outcomes.size(); ++i)
        if (trialValue(options_.strategy, outcomes[i]) > trialValue(options_.strategy, outcomes[best])) best = i;
    float aim = aims[best];
    if (options_.strategy == Strategy::Human) {
        // The error is added after the choice, so the shot can miss what its trial promised; the
        // clamp keeps it within the angles the bot may aim at.
        std::normal_distribution<float> noise(0.0f, kHumanAimNoiseDegrees);
        aim = std::clamp(aim + noise(random_), kMinAimDegrees, kMaxAimDegrees);
    }
    return aim;
}

}  // namespace rowfall
