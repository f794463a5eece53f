// GM, the game manager: its lifetime, its scene start, the run state and the state dump. The
// rest of its work lives by concept beside it:
//
//   gm.cpp           statics and lifetime, creation and first frame, run state and small
//                    operations, the state dump
//   gm_volley.cpp    the volley and its ball lists, the round cycle, the accelerator
//   gm_grid.cpp      the board grid: cells, placing objects from records, the advance, row clean
//   brick_hit.cpp    the hit of a ball on a brick, from the contact to the brick's removal
//   gm_boosters.cpp  pick-ups, and the two boosters through one purchase flow
//   gm_saving.cpp    saving the board and the checkpoints, continuing after a game over
#include "round/gm.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <system_error>

#include "content/my_resources.h"
#include "foundation/engine_extensions.h"
#include "platform/audio/audio_components.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/store/background_writes.h"
#include "platform/ui/ui.h"
#include "round/ball.h"
#include "round/cell.h"
#include "round/features.h"
#include "round/target.h"

namespace rowfall {

namespace {

constexpr float kSlowMotion = 0.25f;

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

struct GM::RunState {
    // A handle, so a game manager whose object went with its scene is no instance.
    rf::Ref<GM> instance;
};

GM::RunState& GM::run() { return rf::Run::current().get<RunState>(); }

GM::GM() = default;

GM::~GM() = default;

GM* GM::getInstance() { return run().instance.get(); }

ObjectPool<Ball>* GM::BallPool() {
    const GM* g = getInstance();
    return g ? g->ballPool() : nullptr;
}

rf::SceneObject& GM::make(const rf::SceneObject& templateObject, rf::Vec3 at, float rotation) {
    return engine().clone(templateObject, at, rotation, nullptr, [this](rf::SceneObject& copy) { adopt(copy); });
}

void GM::adopt(rf::SceneObject& object) {
    if (Ball* ball = object.get<Ball>()) ball->gameManager = this;
    if (Target* brick = object.get<Target>()) brick->gameManager = this;
    if (auto* mirror = object.get<rowfall::FeatureMirror>()) mirror->gameManager = this;
}

void GM::makeBallPool(rf::SceneObject& ballTemplate, rf::Vec3 position) {
    ballPool_ = std::make_unique<ObjectPool<Ball>>(
        ballTemplate, position, 0.0f,
        [this](const rf::SceneObject& t, rf::Vec3 at, float rotation) -> rf::SceneObject& {
            return make(t, at, rotation);
        });
}

Ball* GM::sceneBall() {
    Ball* unclaimed = nullptr;
    // The pool's copies are inactive, so the active balls are the ones standing in the scene.
    for (Ball* ball : engine().findAll<Ball>()) {
        if (ball->gameManager.get() == this) return ball;
        if (!unclaimed && !ball->gameManager) unclaimed = ball;
    }
    if (unclaimed) adopt(unclaimed->object());
    return unclaimed;
}

void GM::onDestroy() {
    // A scene change or a quit: the round's save in flight reaches the disk first.
    rf::files::finishWrites();
    RunState& mine = engine().run().get<RunState>();
    if (mine.instance.get() != this) return;
    mine.instance.reset();
}

// ---------------------------------------------------------------------------------------------
// Creation and first frame

void GM::onCreate() {
    run().instance = this;
    // The scene built its ball before the game manager: it is this game's from now on.
    (void)sceneBall();

    rf::SceneObject* resourcesObject = engine().findByTag("ResourcesObject");
    resources = resourcesObject ? resourcesObject->get<MyResources>() : nullptr;
    if (!resources) {
        rf::log::error("GM: no MyResources on an object tagged ResourcesObject; no templates");
    } else {
        selectedSprite = resources->GetSelectedSprite();
        if (rf::SceneObject* ballTemplate = resources->BallTemplate.get()) {
            makeBallPool(*ballTemplate, object().position());
        } else {
            rf::log::error("GM: the catalogue has no BallTemplate; no ball pool");
        }
    }

    gameAction = object().get<RoundWindows>();
    if (!gameAction) rf::log::error("GM: no GameAction on the game manager's object");
}

void GM::onFirstFrame() {
    balls.clear();
    newBalls.clear();
    smallBalls.clear();

    buildGrid(AG::Instance().getRowCount(), AG::Instance().getColumnCount());
    featureCrosses.clear();
    featureGuards.clear();
    featureMirros.clear();
    isFireFinished = true;
    levelTargetCount = 0;

    if (Ball* ball = sceneBall()) {
        balls.emplace_back(ball);
        firstBallPosition = ball->object().position();
    } else {
        rf::log::error("GM: there is no ball in the scene");
    }

    if (rf::SceneObject* liner = engine().findByTag("Liner")) drawLine = liner->get<AimInput>();
    if (!drawLine) rf::log::error("drawLine is null!");
    moveBall = engine().findFirst<rowfall::MoveBall>();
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

    // The button's slide is the presentation's: the scene puts it on the button.
    acceleratorMove = accelerator->get<AcceleratorSlide>();
    if (!acceleratorMove) rf::log::error("GM: the Accelerator has no slide; it stays where it is");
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
    AimInput* aim = drawLine.get();
    if (!aim) return;
    const std::optional<rf::Vec2> direction = aim->takeFireRequest();
    if (!direction) return;
    aim->object().setActive(false);
    if (rowfall::MoveBall* drag = moveBall.get()) drag->object().setActive(false);
    Fire(*direction);
}

// ---------------------------------------------------------------------------------------------
// Run state and small operations

void GM::HandleMaxScore() {
    if (score <= maxScore) return;
    AG::Instance().pref.BestScore = score;
    AG::Instance().pref.Save();
    maxScore = score;
}

void GM::PauseGame() {
    rf::log::debug("PauseGame");
    engine().time().setScale(0.0f);
    // A window over a game that is over stops time, but the game stays over.
    if (state != GameState::GAMEOVER) state = GameState::PAUSE;
}

void GM::ResumeGame() {
    rf::log::debug("GM.ResumeGame()");
    if (state == GameState::GAMEOVER) {
        // Every window that closes over a lost or won game ends here (a gift, the wait for a video,
        // the free-stars offer, a closed video): the game stays over until it is continued (which
        // sets it running first) or left, and time goes back to what the game over had set.
        rf::log::debug("GM.ResumeGame: the game is over; it stays over");
        engine().time().setScale(gameOverTimeScale_);
        return;
    }
    engine().time().setScale(1.0f);
    state = GameState::RUNNING;
}

void GM::SlowDownGame() {
    rf::log::debug("SlowDownGame");
    setGameOverTimeScale(kSlowMotion);
}

void GM::setGameOverTimeScale(float scale) {
    gameOverTimeScale_ = scale;
    engine().time().setScale(scale);
}

void GM::OpenPauseModal() {
    rf::log::debug("OpenPauseModal");
    PauseGame();
    if (RoundWindows* launcher = gameAction.get()) launcher->OpenPauseModal();
}

void GM::RestartGame() {
    engine().reloadScene();
    state = GameState::RUNNING;
}

void GM::MoveToHomeScene() { engine().loadScene(AG::sceneAfterDaily(AG::Scenes::Launcher)); }

void GM::destroy() {
    rf::log::debug("destroy");
    object().destroy();
    if (run().instance.get() == this) run().instance.reset();
}

bool GM::isDailyChallengeGameMode() const { return AG::GameMode() == AG::GAME_MODE::DAILY_CHALLANGE_MODE; }

bool GM::isNormalGameMode() const { return AG::GameMode() == AG::GAME_MODE::NORMAL_MODE; }

void GM::QuitGame() { rf::log::debug("QuitGame"); }

void GM::FreeStars() { rf::log::debug("FreeStars"); }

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

// ---------------------------------------------------------------------------------------------
// The state dump

void GM::report(rf::StateReport& r) const {
    nlohmann::json cells = nlohmann::json::array();
    for (int i = 0; i < rowCount(); ++i) {
        for (int j = 0; j < columnCount(); ++j) {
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
        {"constantSpeed", tidy(shot_.speed)},
        {"shotDirection", {tidy(shot_.direction.x), tidy(shot_.direction.y)}},
        {"starCount", AG::Instance().pref.StarCount},
        {"levelTargetCount", levelTargetCount},
        {"levelTotalTargetScore", levelTotalTargetScore},
        {"cells", std::move(cells)},
    };
}

}  // namespace rowfall
