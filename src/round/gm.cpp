// GM: the round cycle, the board grid, pick-up and booster handlers, saving.
//
// Sections: statics and lifetime, creation and first frame, the volley and the round cycle,
// small operations, the grid, pick-ups and boosters, saving and continuing, the state dump.
#include "round/gm.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <system_error>

#include "aiming/draw_line.h"
#include "audio/audio_center.h"
#include "content/my_resources.h"
#include "foundation/engine_extensions.h"
#include "foundation/utility.h"
#include "platform/audio/audio_components.h"
#include "platform/core/random.h"
#include "platform/core/saturating.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "presentation/accelerator_move.h"
#include "round/ball.h"
#include "round/cell.h"
#include "round/features.h"
#include "round/target.h"
#include "screens/game_action.h"

namespace {

constexpr float kFireInterval = 0.04f;  // between two balls of a volley
constexpr float kShowAcceleratorDelay = 2.0f;
constexpr float kCollectDropTime = 0.5f;    // collected balls drop to the launch line, then merge
constexpr float kBallCounterHeight = 0.6f;  // the ball counter floats above the launch point
constexpr float kAcceleratorStep = Ball::ACCELERATOR_STEP;
constexpr float kMaxBallSpeed = Ball::MAX_SPEED;
constexpr float kSlowMotion = 0.25f;

std::string ballCountText(std::size_t n) { return "x" + std::to_string(n); }

/// A float as the double with the same shortest decimal form, so 1.2f dumps as 1.2.
double tidy(float v) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    double out = static_cast<double>(v);
    if (ec == std::errc{}) std::from_chars(buf, end, out);
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Statics and lifetime

GM* GM::instance = nullptr;
rf::Ref<GM> GM::instanceHandle_;
std::unique_ptr<ObjectPool<Ball>> GM::BallPool;

GM::GM() = default;
GM::~GM() = default;

GM* GM::getInstance() {
    // The handle, not the pointer, knows whether the object went with its scene.
    if (instance && instance != instanceHandle_.get()) instance = nullptr;
    return instance;
}

void GM::resetStatics() {
    instance = nullptr;
    instanceHandle_.reset();
    BallPool.reset();
}

void GM::onDestroy() {
    if (instance != this) return;
    instance = nullptr;
    instanceHandle_.reset();
    // The pool's balls go with the scene; a stale pool must not outlive its game manager.
    BallPool.reset();
}

// ---------------------------------------------------------------------------------------------
// Creation and first frame

void GM::onCreate() {
    instance = this;
    instanceHandle_ = this;

    rf::SceneObject* resourcesObject = engine().findByTag("ResourcesObject");
    resources = resourcesObject ? resourcesObject->get<MyResources>() : nullptr;
    if (!resources) {
        rf::log::error("GM: no MyResources on an object tagged ResourcesObject; no templates");
    } else {
        selectedSprite = resources->GetSelectedSprite();
        if (rf::SceneObject* ballTemplate = resources->BallTemplate.get()) {
            BallPool = std::make_unique<ObjectPool<Ball>>(*ballTemplate, object().position(), 0.0f);
        } else {
            rf::log::error("GM: the catalogue has no BallTemplate; no ball pool");
        }
    }

    gameAction = object().get<GameAction>();
    if (!gameAction) rf::log::error("GM: no GameAction on the game manager's object");
}

void GM::onFirstFrame() {
    balls.clear();
    newBalls.clear();
    smallBalls.clear();

    rowCount = AG::Instance().getRowCount();
    columnCount = AG::Instance().getColumnCount();
    indexes.assign(static_cast<std::size_t>(columnCount), 0);
    matrix.assign(static_cast<std::size_t>(rowCount),
                  std::vector<rf::Ref<rf::SceneObject>>(static_cast<std::size_t>(columnCount)));
    featureCrosses.clear();
    featureGuards.clear();
    featureMirros.clear();
    isFireFinished = true;
    levelTargetCount = 0;

    // The pool's copies are inactive, so the one active ball is the one standing in the scene.
    if (Ball* sceneBall = engine().findFirst<Ball>()) {
        balls.emplace_back(sceneBall);
        firstBallPosition = sceneBall->object().position();
    } else {
        rf::log::error("GM: there is no ball in the scene");
    }

    if (rf::SceneObject* liner = engine().findByTag("Liner")) drawLine = liner->get<DrawLine>();
    if (!drawLine) rf::log::error("drawLine is null!");
    moveBall = engine().findFirst<::MoveBall>();
    if (!moveBall) rf::log::error("MoveBall is null!");

    if (rf::SceneObject* o = engine().findByTag("LastRowKiller")) lastRowKiller = o->get<rf::UiButton>();
    if (rf::SceneObject* o = engine().findByTag("HalfReducer")) halfReducer = o->get<rf::UiButton>();
    if (!halfReducer) {
        rf::log::error("HalfReducer is null!");
        return;
    }
    circuitBreaker = engine().findByTag("CircuitBreaker");
    if (!circuitBreaker) {
        rf::log::error("CircuitBreaker is null!");
        return;
    }
    accelerator = engine().findByTag("Accelerator");
    if (!accelerator) {
        rf::log::error("Accelerator is null!");
        return;
    }

    acceleratorMove = &EngineExtensions::GetOrAddComponent<AcceleratorMove>(*accelerator);
    circuitBreaker->setActive(false);

    targetSpawnPoint = engine().findByTag("TargetSpawn");
    if (!targetSpawnPoint) rf::log::error("GM: TargetSpawn is null! The grid starts at the world origin");
    if (rf::SceneObject* guiObject = engine().findByTag("GUIObject")) ui = guiObject->get<GUIObjects>();
    if (ui) {
        if (rf::UiLabel* label = ui->scoreText.get()) label->object().setActive(true);
        if (rf::UiLabel* label = ui->maxScoreText.get()) label->object().setActive(true);
    } else {
        rf::log::error("GM: GUIObject is null!");
    }

    maxScore = AG::Instance().pref.BestScore;

    ConfigureGame();

    if (ui) setLabel(ui->starText, std::to_string(AG::Instance().pref.StarCount));
    UpdateScore();
    UpdateBestText();
    showBallCount();

    isCurrentRoundFinished = true;
    ResumeGame();
}

void GM::onAfterFrame() {
    if (state == GameState::GAMEOVER) return;
    DrawLine* aim = drawLine.get();
    if (!aim || !aim->isFire) return;
    aim->isFire = false;
    aim->object().setActive(false);
    if (::MoveBall* drag = moveBall.get()) drag->object().setActive(false);
    Fire();
}

// ---------------------------------------------------------------------------------------------
// The volley and the round cycle

void GM::Fire() {
    rf::log::info("FIRE REQUEST:");
    if (!(isFireFinished && isCurrentRoundFinished)) {
        rf::log::info("FIRE CONDITION FAILED!");
        return;
    }
    startRoutine(volley());
}

rf::Routine GM::volley() {
    if (!isStartAnimationShowed) {
        if (rf::SceneObject* hint = engine().findByTag("StartAnimation")) hint->setActive(false);
        isStartAnimationShowed = true;
    }
    AudioCenter::PlayBallFire();
    isCurrentRoundFinished = false;
    isCollectBallsClicked = false;
    isFireFinished = false;
    // A merge asked for in the last round belongs to that round; it must not stop this volley.
    if (mergeCall_ != 0) cancelCall(mergeCall_);
    mergeCall_ = 0;

    if (rf::SceneObject* cb = circuitBreaker.get()) cb->setActive(true);
    callLater(kShowAcceleratorDelay, [this] { ShowAccelerator(); });
    setBoostersInteractable(false);

    for (rf::Ref<Ball>& b : newBalls) {
        if (Ball* ball = b.get()) {
            ball->object().setPosition(firstBallPosition);
            balls.push_back(b);
        }
    }
    newBalls.clear();
    // A ball gone with its object (never in a healthy scene) would stall the count: drop it.
    std::erase_if(balls, [](const rf::Ref<Ball>& b) { return !b; });

    activeBallCount = static_cast<int>(balls.size());
    collectedBallCount = 0;
    std::size_t i = 0;

    if (!balls.empty()) {
        co_await rf::waitSeconds(kFireInterval);
        while (true) {
            if (isCollectBallsClicked) {
                collectedBallCount += static_cast<int>(balls.size() - i);
                // Collected before any ball left: nothing is in flight to end the round later.
                if (collectedBallCount >= activeBallCount) {
                    if (rf::SceneObject* counter = ui ? ui->BallCounter.get() : nullptr) counter->setActive(false);
                    isFireFinished = true;
                    AllBallsCollected();
                    co_return;
                }
                break;
            }
            setBallCounterText(ballCountText(balls.size() - i - 1));
            if (Ball* ball = balls[i].get()) ball->makeFire();
            ++i;
            if (i >= balls.size()) break;
            co_await rf::waitSeconds(kFireInterval);
        }
    }

    if (rf::SceneObject* counter = ui ? ui->BallCounter.get() : nullptr) counter->setActive(false);
    isFireFinished = true;
}

void GM::ShowAccelerator() {
    if (isCurrentRoundFinished) return;
    if (AcceleratorMove* move = acceleratorMove.get()) move->slideIn = true;
}

void GM::HideAccelerator() {
    if (!isCurrentRoundFinished) return;
    if (AcceleratorMove* move = acceleratorMove.get()) move->slideIn = false;
}

void GM::AcceleratorClicked() {
    Ball::constantSpeed = std::clamp(Ball::constantSpeed + kAcceleratorStep, Ball::INITIAL_SPEED, kMaxBallSpeed);
    rf::log::info("AcceleratorClicked: speed {}", Ball::constantSpeed);
}

void GM::SlowDownGame() {
    rf::log::info("SlowDownGame");
    engine().time().setScale(kSlowMotion);
}

void GM::touchToBottomWall(Ball& ball) {
    if (collectedBallCount == 0) {
        firstBallPosition = ball.object().position();
        CollectedBall(ball);
        return;
    }
    rf::BallBody* body = ball.object().get<rf::BallBody>();
    if (body && body->velocity() != rf::Vec2{}) {
        rf::log::warn("I found a weird situation. Fixed!: Ball:{}", ball.id);
    }
    if (body) body->setVelocity({});
    ball.moveToFirstBall(firstBallPosition);
}

void GM::CollectedBall(Ball& ball) {
    if (ball.isCollected) return;
    ++collectedBallCount;
    ball.isCollected = true;
    if (collectedBallCount == activeBallCount) AllBallsCollected();
}

void GM::AllBallsCollected() {
    // Every ball is in: a merge still pending from a collect has nothing left to do.
    if (mergeCall_ != 0) cancelCall(mergeCall_);
    mergeCall_ = 0;
    for (rf::Ref<Ball>& b : smallBalls) {
        Ball* ball = b.get();
        if (!ball) continue;
        ball->resetBall();
        ball->object().setActive(false);
        if (BallPool) BallPool->Push(*ball);
    }
    smallBalls.clear();
    for (rf::Ref<Ball>& b : balls)
        if (Ball* ball = b.get()) ball->resetBall();
    currentRoundFinished();
}

void GM::currentRoundFinished() {
    if (state == GameState::GAMEOVER) {
        rf::log::info("GM.currentRoundFinished()");
        // The board stays; a continue must still give the player the aim back.
        roundEndHeld_ = true;
        return;
    }
    currentLevel = rf::addSaturated(currentLevel, 1);
    UpdateScore();
    MergeBallsIntoFirstOneEnsure();
    AudioCenter::PlayNewRowSpawn();
    injectNewRound();
    UpdateBestText();
    moveAllOneStepForward();
    enterAimingState();
    onRoundFinished();
}

void GM::enterAimingState() {
    if (DrawLine* aim = drawLine.get()) aim->object().setActive(true);
    if (::MoveBall* drag = moveBall.get()) drag->object().setActive(true);
    showBallCount();
    if (rf::SceneObject* cb = circuitBreaker.get()) cb->setActive(false);
    setBoostersInteractable(true);

    isCurrentRoundFinished = true;
    Ball::constantSpeed = Ball::INITIAL_SPEED;
    if (AcceleratorMove* move = acceleratorMove.get()) move->slideIn = false;
}

void GM::MergeBallsIntoFirstOneEnsure() {
    for (rf::Ref<Ball>& b : balls)
        if (Ball* ball = b.get()) ball->object().setPosition(firstBallPosition);
}

void GM::CollectBalls() {
    rf::log::info("GUI Button - CollectBalls");
    isCollectBallsClicked = true;
    const auto callBack = [this](std::vector<rf::Ref<Ball>>& list) {
        std::vector<Ball*> flying;
        for (rf::Ref<Ball>& b : list) {
            Ball* ball = b.get();
            if (!ball || ball->isCollected) continue;
            ball->collectBall();
            flying.push_back(ball);
        }
        for (Ball* ball : flying) {
            const rf::Vec3 p = ball->object().position();
            rf::tween::moveTo(ball->object(), {p.x, defaultBallPositionY, 0.0f}, kCollectDropTime);
        }
    };
    callBack(balls);
    callBack(smallBalls);
    mergeCall_ = callLater(kCollectDropTime, [this] {
        mergeCall_ = 0;
        MergeBallsIntoFirstOne();
    });
}

void GM::MergeBallsIntoFirstOne() {
    rf::log::info("MergeBallsIntoFirstOne");
    // Counting a ball in may end the round and change the lists: walk copies.
    const std::vector<rf::Ref<Ball>> main = balls;
    const std::vector<rf::Ref<Ball>> small = smallBalls;
    for (const rf::Ref<Ball>& b : main)
        if (Ball* ball = b.get()) touchToBottomWall(*ball);
    for (const rf::Ref<Ball>& b : small)
        if (Ball* ball = b.get()) touchToBottomWall(*ball);
}

void GM::showBallCount() {
    if (!ui) return;
    if (rf::SceneObject* counter = ui->BallCounter.get()) {
        counter->setPosition(firstBallPosition + rf::Vec3{0.0f, kBallCounterHeight, 0.0f});
        counter->setActive(true);
    }
    setBallCounterText(ballCountText(balls.size() + newBalls.size()));
}

void GM::MoveBall(rf::Vec3 position) {
    for (rf::Ref<Ball>& b : balls)
        if (Ball* ball = b.get()) ball->object().setPosition(position);
    firstBallPosition = position;
    if (rf::SceneObject* counter = ui ? ui->BallCounter.get() : nullptr) {
        counter->setPosition(firstBallPosition + rf::Vec3{0.0f, kBallCounterHeight, 0.0f});
    }
}

// ---------------------------------------------------------------------------------------------
// Small operations

void GM::AddNewBall() {
    // As many balls as a saved game may hold, and no more: each one is a scene object.
    if (rf::countSaturated(balls.size() + newBalls.size()) >= GameSave::kMaxBallCount) {
        rf::log::info("AddNewBall: already {} balls; none added", GameSave::kMaxBallCount);
        return;
    }
    Ball* ball = BallPool ? BallPool->Pop() : nullptr;
    if (!ball) {
        rf::log::error("AddNewBall: the ball pool gave no ball");
        return;
    }
    ball->resetBall();
    newBalls.emplace_back(ball);
}

void GM::AddScore(int point) {
    score = rf::addSaturated(score, point);
    levelTotalTargetScore = rf::addSaturated(levelTotalTargetScore, -point);
    UpdateScore();
}

void GM::HandleMaxScore() {
    if (score <= maxScore) return;
    AG::Instance().pref.BestScore = score;
    AG::Instance().pref.Save();
    maxScore = score;
}

void GM::PauseGame() {
    rf::log::info("PauseGame");
    engine().time().setScale(0.0f);
    state = GameState::PAUSE;
}

void GM::ResumeGame() {
    rf::log::info("GM.ResumeGame()");
    engine().time().setScale(1.0f);
    state = GameState::RUNNING;
}

void GM::OpenPauseModal() {
    rf::log::info("OpenPauseModal");
    PauseGame();
    if (GameAction* launcher = gameAction.get()) launcher->OpenPauseModal();
}

void GM::RestartGame() {
    engine().reloadScene();
    state = GameState::RUNNING;
}

void GM::MoveToHomeScene() { engine().loadScene(AG::Scenes::Launcher); }

void GM::destroy() {
    rf::log::info("destroy");
    object().destroy();
    instance = nullptr;
    instanceHandle_.reset();
}

bool GM::isDailyChallengeGameMode() const { return AG::GameMode == AG::GAME_MODE::DAILY_CHALLANGE_MODE; }

bool GM::isNormalGameMode() const { return AG::GameMode == AG::GAME_MODE::NORMAL_MODE; }

void GM::QuitGame() { rf::log::info("QuitGame"); }

void GM::FreeStars() { rf::log::info("FreeStars"); }

void GM::ToggleSound() {
    rf::AudioSource* source = object().get<rf::AudioSource>();
    if (!source) return;
    if (source->isPlaying()) {
        source->stop();
    } else {
        source->play();
    }
}

void GM::ToggleMusic() { ToggleSound(); }

void GM::setBoostersInteractable(bool on) {
    if (rf::UiButton* b = lastRowKiller.get()) b->interactable = on;
    if (rf::UiButton* b = halfReducer.get()) b->interactable = on;
}

void GM::setLabel(const rf::Ref<rf::UiLabel>& label, const std::string& text) {
    if (rf::UiLabel* l = label.get()) l->text = text;
}

void GM::setBallCounterText(const std::string& text) {
    if (!ui) return;
    if (rf::TextRenderer* t = ui->BallCounterText.get()) t->text = text;
}

// ---------------------------------------------------------------------------------------------
// The grid

rf::Vec3 GM::cellPosition(int row, int column) const {
    const rf::Vec3 origin = targetSpawnPoint ? targetSpawnPoint->position() : rf::Vec3{};
    return {origin.x + static_cast<float>(column), origin.y + static_cast<float>(row), origin.z};
}

bool GM::isInsideGrid(int row, int column) const {
    return row >= 0 && row < rowCount && column >= 0 && column < columnCount &&
           static_cast<std::size_t>(row) < matrix.size();
}

rf::SceneObject* GM::objectAt(int row, int column) const {
    if (!isInsideGrid(row, column)) return nullptr;
    rf::SceneObject* o = matrix[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].get();
    return o && !o->destroyed() ? o : nullptr;
}

void GM::planTargetLocater(int targetStartIndex) {
    indexes.resize(static_cast<std::size_t>(columnCount));
    for (int i = 0; i < columnCount; ++i) indexes[static_cast<std::size_t>(i)] = targetStartIndex * columnCount + i;
    slotSize = columnCount;
}

Slot GM::getAvailableCell() {
    if (slotSize <= 0 || columnCount <= 0) {
        rf::log::error("getAvailableCell: no free cell left in the planned row");
        return {-1, -1};
    }
    const int k = rf::rng().range(0, slotSize);
    const int v = indexes[static_cast<std::size_t>(k)];
    indexes[static_cast<std::size_t>(k)] = indexes[static_cast<std::size_t>(slotSize - 1)];
    indexes[static_cast<std::size_t>(slotSize - 1)] = v;
    --slotSize;
    return {v / columnCount, v % columnCount};
}

rf::SceneObject& GM::placeInCell(rf::SceneObject& templateObject, int row, int column, float rotation) {
    rf::SceneObject& copy = engine().clone(templateObject, cellPosition(row, column), rotation);
    Cell& cell = EngineExtensions::GetOrAddComponent<Cell>(copy);
    cell.row = row;
    cell.column = column;
    matrix[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = &copy;
    return copy;
}

void GM::showSelectedSprite(rf::SceneObject& feature) const {
    rf::SpriteRenderer* picture = feature.getInChildren<rf::SpriteRenderer>();
    if (picture) picture->sprite = selectedSprite;
}

void GM::initiateOneCell(const CellData* cell, rf::Color targetColor) {
    if (!cell) {
        rf::log::info("cell is null! Strange case.");
        return;
    }
    // Records come from files: never index the grid with what they say before checking it.
    if (const std::string_view why = cell->defect(rowCount, columnCount); !why.empty()) {
        rf::log::warn("initiateOneCell: skipped ({}): {}", why, cell->toString());
        return;
    }
    if (objectAt(cell->row, cell->column)) {
        rf::log::warn("initiateOneCell: skipped (cell already taken): {}", cell->toString());
        return;
    }
    rf::SceneObject* templateObject = resources ? resources->GetTemplate(cell->type) : nullptr;
    if (cell->entity == AG::Entity::Target) {
        if (!templateObject) return;
        ++levelTargetCount;
        rf::SceneObject& brick = placeInCell(*templateObject, cell->row, cell->column, templateObject->rotation());
        Target* target = brick.get<Target>();
        if (!target) {
            rf::log::error("initiateOneCell: the template '{}' has no Target", cell->type);
            return;
        }
        target->score = cell->score;
        target->color = targetColor;
        if ((rowTargetCount == 1 || rowTargetCount == 3) && target->score % 5 == 0) target->ChangeColor();
        ++rowTargetCount;
        levelTotalTargetScore = rf::addSaturated(levelTotalTargetScore, target->score);
    } else if (cell->entity == AG::Entity::Feature) {
        if (!templateObject) return;
        rf::SceneObject& feature = placeInCell(*templateObject, cell->row, cell->column, 0.0f);
        if (cell->type == AG::Features::FeatureBall) showSelectedSprite(feature);
        AddFeatureCross(feature.get<::FeatureCross>());
        AddFeatureGuard(feature.get<::FeatureGuard>());
        AddFeatureMirror(feature.get<::FeatureMirror>());
    }
}

void GM::completeSlides() {
    for (Slide& s : slides_) {
        if (!s.tween.active()) continue;
        s.tween.cancel();
        if (rf::SceneObject* o = s.object.get()) o->setPosition(s.to);
    }
    slides_.clear();
}

void GM::moveAllOneStepForward() {
    // Used pick-ups go first; their list entries stay (emptied), as the lists keep their length.
    const auto removeUsed = [this](auto& list) {
        for (auto& entry : list) {
            auto* feature = entry.get();
            if (!feature || feature->object().destroyed() || !feature->isUsedAtLeastOnce) continue;
            rf::SceneObject& o = feature->object();
            if (const Cell* cell = o.get<Cell>(); cell && objectAt(cell->row, cell->column) == &o) {
                matrix[static_cast<std::size_t>(cell->row)][static_cast<std::size_t>(cell->column)].reset();
            }
            entry.reset();
            o.destroy();
        }
    };
    removeUsed(featureCrosses);
    removeUsed(featureGuards);
    removeUsed(featureMirros);

    // A round can end before the last slide did: finish it, so "one row down" stays one row.
    completeSlides();

    for (int i = 0; i < rowCount; ++i) {
        for (int j = 0; j < columnCount; ++j) {
            rf::SceneObject* o = objectAt(i, j);
            if (!o) continue;
            const rf::Vec3 p = o->position();
            if (Cell* cell = o->get<Cell>()) cell->row = std::clamp(cell->row - 1, 0, rowCount);
            if (i > 0) {
                matrix[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j)] = o;
                matrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)].reset();
            }
            const rf::Vec3 to{p.x, p.y - 1.0f, 0.0f};
            slides_.push_back({o, to, rf::tween::moveTo(*o, to, AG::CONF::SLIDE_BOXES_TIME)});
        }
    }
}

bool GM::LastRowClean() {
    int lastRow = -1;
    for (int i = 0; i < rowCount && lastRow < 0; ++i) {
        for (int j = 0; j < columnCount; ++j) {
            rf::SceneObject* o = objectAt(i, j);
            if (o && o->get<Target>()) {
                lastRow = i;
                break;
            }
        }
    }
    rf::log::info("Found Last Row Index:{}", lastRow);
    if (lastRow < 0) return false;
    for (int j = 0; j < columnCount; ++j) {
        rf::SceneObject* o = objectAt(lastRow, j);
        if (o && o->get<Target>()) KillTarget(o);
    }
    return true;
}

void GM::KillTarget(rf::SceneObject* brick) {
    // A brick destroyed this frame is still here until the frame ends: its isKilled answers.
    if (!brick) return;
    Target* target = brick->get<Target>();
    if (!target) return;
    if (target->isKilled) {
        rf::log::warn("Already killed! Skip request!");
        return;
    }
    target->isKilled = true;
    if (const Cell* cell = brick->get<Cell>()) {
        rf::log::info("KillTarget: {}", cell->toString());
        if (objectAt(cell->row, cell->column) == brick) {
            matrix[static_cast<std::size_t>(cell->row)][static_cast<std::size_t>(cell->column)].reset();
        }
    }
    target->PlayParticles();
    score = rf::addSaturated(score, target->score);
    levelTotalTargetScore = rf::addSaturated(levelTotalTargetScore, -target->score);
    UpdateScore();
    brick->destroy();
    AudioCenter::PlayKillBrick();
    OnTargetKill();
}

// ---------------------------------------------------------------------------------------------
// Pick-ups and boosters

void GM::FeatureAddBall(rf::SceneObject& feature) {
    rf::log::info("FeatureAddBall");
    AudioCenter::PlayHitNewBallFeature();
    AddNewBall();
    feature.destroy();
}

void GM::FeatureAddStar(rf::SceneObject& feature) {
    AudioCenter::PlayHitStarFeature();
    updateStarCount(1);
    feature.destroy();
}

void GM::FeatureCross(rf::SceneObject& feature) {
    AudioCenter::PlayHitLineFeatures();
    ::FeatureCross* cross = feature.get<::FeatureCross>();
    if (cross) cross->drawLine();

    const Cell* cell = nullptr;
    for (const rf::SceneObject* o = &feature; o && !cell; o = o->parent()) cell = o->get<Cell>();
    if (!cell) {
        rf::log::error("FeatureCross: the pick-up '{}' has no Cell; no line hits", feature.name());
        return;
    }
    if (!cross) {
        rf::log::error("FeatureCross: the pick-up '{}' has no FeatureCross; no line hits", feature.name());
        return;
    }
    rf::log::info("FeatureCross: {} horizontal:{} vertical:{}", cell->toString(), cross->horizontal, cross->vertical);
    // One hit each, as a ball would give; a brick broken by it empties its cell at once.
    const int row = cell->row;
    const int column = cell->column;
    const auto hit = [this](int r, int c) {
        if (rf::SceneObject* o = objectAt(r, c))
            if (Target* target = o->get<Target>()) target->CollisionWithBall();
    };
    if (cross->horizontal)
        for (int j = 0; j < columnCount; ++j) hit(row, j);
    if (cross->vertical)
        for (int i = 0; i < rowCount; ++i) hit(i, column);
}

void GM::FeatureMirror(Ball& ball, rf::SceneObject& feature) {
    if (::FeatureMirror* mirror = feature.get<::FeatureMirror>()) {
        mirror->Mirror(ball);
    } else {
        rf::log::error("FeatureMirror: the pick-up '{}' has no FeatureMirror", feature.name());
    }
}

void GM::FeatureGuard(Ball& ball, rf::SceneObject& feature) {
    if (::FeatureGuard* guard = feature.get<::FeatureGuard>()) {
        guard->Guard(ball);
    } else {
        rf::log::error("FeatureGuard: the pick-up '{}' has no FeatureGuard", feature.name());
    }
}

void GM::AddSmallBallList(Ball& ball) { smallBalls.emplace_back(&ball); }

void GM::AddFeatureCross(::FeatureCross* c) {
    if (c) featureCrosses.emplace_back(c);
}

void GM::AddFeatureGuard(::FeatureGuard* g) {
    if (g) featureGuards.emplace_back(g);
}

void GM::AddFeatureMirror(::FeatureMirror* m) {
    if (m) featureMirros.emplace_back(m);
}

void GM::LastRowKiller() {
    PauseGame();
    GameAction* launcher = gameAction.get();
    if (!launcher) {
        rf::log::error("LastRowKiller: no launcher");
        ResumeGame();
        return;
    }
    if (AG::Instance().pref.StarCount < AG::COST::LAST_ROW_KILLER_COST) {
        launcher->ShowNotEnoughStarModal([this] { ResumeGame(); });
        return;
    }
    launcher->ShowBuyConfirmModal(
        AG::Message::CleanLastRow, AG::COST::LAST_ROW_KILLER_COST,
        resources ? resources->LastRowSprite : rf::SpriteId{}, [this] { PerformLastRowKiller(); },
        [this] { ResumeGame(); });
}

void GM::HalfReducer() {
    PauseGame();
    GameAction* launcher = gameAction.get();
    if (!launcher) {
        rf::log::error("HalfReducer: no launcher");
        ResumeGame();
        return;
    }
    if (AG::Instance().pref.StarCount < AG::COST::HALF_REDUCER_COST) {
        launcher->ShowNotEnoughStarModal([this] { ResumeGame(); });
        return;
    }
    launcher->ShowBuyConfirmModal(
        AG::Message::HalfBricks, AG::COST::HALF_REDUCER_COST, resources ? resources->ThorSprite : rf::SpriteId{},
        [this] { PerformHalfReducer(); }, [this] { ResumeGame(); });
}

void GM::PerformLastRowKiller() {
    if (LastRowClean()) {
        AudioCenter::PlayLastRowKillerOrThorUsed();
        updateStarCount(-AG::COST::LAST_ROW_KILLER_COST);
    }
    ResumeGame();
}

void GM::PerformHalfReducer() {
    bool found = false;
    for (int i = 0; i < rowCount; ++i) {
        for (int j = 0; j < columnCount; ++j) {
            rf::SceneObject* o = objectAt(i, j);
            Target* target = o ? o->get<Target>() : nullptr;
            if (!target) continue;
            found = true;
            target->PerformHalfReducer();
            target->PlayParticles();
        }
    }
    if (found) {
        AudioCenter::PlayLastRowKillerOrThorUsed();
        updateStarCount(-AG::COST::HALF_REDUCER_COST);
    }
    ResumeGame();
}

void GM::updateStarCount(int amount) {
    Preferences& pref = AG::Instance().pref;
    pref.StarCount = rf::addSaturated(pref.StarCount, amount);
    if (ui) setLabel(ui->starText, std::to_string(pref.StarCount));
    pref.Save();
}

// ---------------------------------------------------------------------------------------------
// Saving and continuing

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
    if (matrix.empty() || currentLevel < 1) {
        rf::log::warn("HomeSaveProgress: no game in progress; nothing saved");
        return;
    }
    gameSave.level = currentLevel;
    gameSave.ballCount = rf::countSaturated(balls.size() + newBalls.size());
    gameSave.Clear();
    for (int i = 0; i < rowCount; ++i) {
        for (int j = 0; j < columnCount; ++j) {
            rf::SceneObject* o = objectAt(i, j);
            if (!o) continue;
            CellData c = o->compareTag(AG::Entity::Target) ? handleTarget(*o) : handleFeatures(*o);
            c.row = i;
            c.column = j;
            rf::log::info("{}", c.toString());
            gameSave.AddCell(std::move(c));
        }
    }
    if (!Utility::SaveFile(gameSave, AG::Files::GameSave)) rf::log::error("HomeSaveProgress: the board was not saved");
}

std::optional<GameCheckpoint> GM::LoadCheckpoint() {
    rf::log::info("LoadCheckpoint");
    return Utility::LoadFile<GameCheckpoint>(AG::Files::Checkpoint);
}

void GM::saveCheckpoint() {
    if (!Utility::SaveFile(gameCheckpoint, AG::Files::Checkpoint)) {
        rf::log::error("saveCheckpoint: the checkpoint list was not saved");
    }
}

void GM::SaveCheckPoint() {
    currentCheckPoint = currentLevel;
    if (currentLevel < 2) return;
    if (GameAction* launcher = gameAction.get()) {
        launcher->ConfigureAndOpenGrowlModal("Great! New Checkpoint is " + std::to_string(currentLevel));
    }
    AudioCenter::PlayNewCheckpoint();
    gameCheckpoint.addCheckpoint(currentLevel);
    saveCheckpoint();
}

void GM::PrepareNextRound() { rf::log::info("PrepareNextLevel"); }

void GM::GameOverContinueClicked() {
    rf::log::info("GameOverContinueClicked");
    if (state != GameState::GAMEOVER) {
        rf::log::warn("GameOverContinueClicked: the game is not over; refused");
        return;
    }
    if (AG::Instance().pref.StarCount >= AG::COST::GAMEOVER_CONTINUE) {
        ContinueAfterGameOver();
        return;
    }
    rf::log::info("Not enough star!");
    // The game-over window stays open behind the offer of free stars.
    if (GameAction* launcher = gameAction.get()) {
        launcher->ShowNotEnoughStarModal([ref = rf::Ref<GM>(this)] {
            if (GM* g = ref.get()) g->NOOP();
        });
    } else {
        rf::log::error("GameOverContinueClicked: no launcher");
    }
}

void GM::ContinueAfterGameOver() {
    rf::log::info("ContinueAfterGameOver");
    if (GameAction* launcher = gameAction.get()) launcher->CloseGameOverModal();
    AudioCenter::PlayLastRowKillerOrThorUsed();
    updateStarCount(-AG::COST::GAMEOVER_CONTINUE);
    ContinueWithFeature();
}

void GM::ContinueAfterGameOverFromAd() {
    rf::log::info("ContinueAfterGameOverFromAd");
    if (state != GameState::GAMEOVER) {
        rf::log::warn("ContinueAfterGameOverFromAd: the game is not over; refused");
        return;
    }
    // The countdown's end must no longer open the game-over window.
    IsContinueRewardAdWatched = true;
    if (GameAction* launcher = gameAction.get()) launcher->ImmediateCloseOneMoreChanceModal();
    ContinueWithFeature();
}

void GM::ContinueWithFeature() {
    rf::log::info("ContinueWithFeature");
    removeBricksBelowTheBoard();
    for (int i = 0; i < kContinueRowsCleared; ++i) LastRowClean();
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

void GM::NOOP() { rf::log::info("NOOP"); }

// ---------------------------------------------------------------------------------------------
// The state dump

void GM::report(rf::StateReport& r) const {
    nlohmann::json cells = nlohmann::json::array();
    for (int i = 0; i < rowCount; ++i) {
        for (int j = 0; j < columnCount; ++j) {
            rf::SceneObject* o = objectAt(i, j);
            if (!o) continue;
            const Target* target = o->get<Target>();
            cells.push_back({{"row", i},
                             {"column", j},
                             {"entity", target ? AG::Entity::Target : AG::Entity::Feature},
                             {"type", target ? target->type : o->tag()},
                             {"counter", target ? target->score : 0}});
        }
    }
    const auto aliveCount = [](const std::vector<rf::Ref<Ball>>& list) {
        return std::count_if(list.begin(), list.end(), [](const rf::Ref<Ball>& b) { return static_cast<bool>(b); });
    };
    r.root["game"] = {
        {"state", static_cast<int>(state)},
        {"stateName", state == GameState::RUNNING    ? "RUNNING"
                      : state == GameState::GAMEOVER ? "GAMEOVER"
                                                     : "PAUSE"},
        {"currentLevel", currentLevel},
        {"currentCheckPoint", currentCheckPoint},
        {"score", score},
        {"maxScore", maxScore},
        {"balls", aliveCount(balls)},
        {"newBalls", aliveCount(newBalls)},
        {"smallBalls", aliveCount(smallBalls)},
        {"activeBallCount", activeBallCount},
        {"collectedBallCount", collectedBallCount},
        {"firstBallPosition", {tidy(firstBallPosition.x), tidy(firstBallPosition.y), tidy(firstBallPosition.z)}},
        {"isFireFinished", isFireFinished},
        {"isCurrentRoundFinished", isCurrentRoundFinished},
        {"isCollectBallsClicked", isCollectBallsClicked},
        {"constantSpeed", tidy(Ball::constantSpeed)},
        {"starCount", AG::Instance().pref.StarCount},
        {"levelTargetCount", levelTargetCount},
        {"levelTotalTargetScore", levelTotalTargetScore},
        {"cells", std::move(cells)},
    };
}
