#pragma once
// Tests whose numbers hang on this board's exact geometry (wall faces, launch line, cell spacing, the
// paths balls fly through hand-placed bricks) stay here; the rest run in the real scene (start_scene.h).
// A small game scene for the round tests: a normal board 8 wide between walls, a bottom wall, the
// catalogue with the real brick, pick-up and ball templates, the aim, the launch-point drag, the
// booster buttons, the labels and the launcher, which adds the real NormalGM. Files live in a
// throwaway data folder; the random generator is seeded, so a test sees the same board every run.
//
//   RoundScene s;                 // nothing built yet: arrange files and preferences first
//   s.build();                    // the scene; the game manager is created
//   s.frames(1);                  // its first frame: the board is filled, state RUNNING
//   s.fire({0, 1});               // aim straight up and release
//   s.runUntil([&] { return s.gm().isCurrentRoundFinished; });
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "aiming/draw_line.h"
#include "common/game_scene.h"
#include "common/platform_test_support.h"
#include "common/scene_helpers.h"
#include "content/color_theme.h"
#include "content/my_resources.h"
#include "foundation/ag.h"
#include "foundation/board_records.h"
#include "platform/core/random.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/scene/engine.h"
#include "platform/ui/modal_window.h"
#include "platform/ui/ui.h"
#include "presentation/accelerator_move.h"
#include "presentation/scaler.h"
#include "round/ball.h"
#include "round/cell.h"
#include "round/features.h"
#include "round/gm.h"
#include "round/normal_gm.h"
#include "round/target.h"
#include "screens/game_action.h"
#include "screens/modal_listener.h"
#include "screens/modal_windows.h"

namespace rowfall::round_test {

inline constexpr float kDt = 1.0f / 60.0f;
// The board: origin of the grid, launch line and walls (inner faces at x = +-4, y = 6, y = -6).
inline constexpr rf::Vec3 kOrigin{-3.5f, -4.5f, 0.0f};
inline constexpr float kBottomFace = -6.0f;
inline constexpr float kLaunchY = kBottomFace + 0.4f;

/// The player's balls: those firing this round and those joining from the next.
inline int ballCount(const GM& gm) { return static_cast<int>(gm.balls.size() + gm.newBalls.size()); }

class RoundScene : public test::GameScene {
  public:
    explicit RoundScene(std::uint64_t seed = 7) : GameScene(seed, false) {}

    // Scene objects a test may look at.
    rf::SceneObject* sceneBall = nullptr;
    rf::SceneObject* liner = nullptr;
    rf::SceneObject* moveBallObject = nullptr;
    rf::SceneObject* circuitBreaker = nullptr;
    rf::SceneObject* accelerator = nullptr;
    rf::SceneObject* startAnimation = nullptr;
    rf::SceneObject* ballCounter = nullptr;
    rf::SceneObject* launcher = nullptr;
    GUIObjects* gui = nullptr;
    rf::UiButton* lastRowKillerButton = nullptr;
    rf::UiButton* halfReducerButton = nullptr;

    /// Set before build() to give the scene the game's real windows ("Buy Confirm", "Free Stars",
    /// "Game Over", "One More Chance", ...). Without them the launcher declines every window at once.
    bool withWindows = false;

    /// Registers the scene "Start" and loads it. Loading it again (restart() or the game's own
    /// RestartGame) builds a fresh scene with a new game manager in the same data folder.
    void build() {
        (void)AG::Instance();  // loads the preferences from the data folder
        engine.registerScene(AG::Scenes::Start, [this](rf::Engine&) { buildScene(); });
        engine.registerScene(AG::Scenes::Launcher, [](rf::Engine&) {});
        engine.loadSceneNow(AG::Scenes::Start);
    }

    /// An aim released in direction `dir`: the game manager picks it up after the next frame.
    void fire(rf::Vec2 dir) {
        DrawLine& aim = *liner->get<DrawLine>();
        aim.diff = dir;
        aim.isFire = true;
    }

    [[nodiscard]] std::string scoreText() const { return gui->scoreText->text; }
    [[nodiscard]] std::string maxScoreText() const { return gui->maxScoreText->text; }
    [[nodiscard]] std::string starText() const { return gui->starText->text; }
    [[nodiscard]] std::string ballCounterText() const { return gui->BallCounterText->text; }

  private:
    /// The scene in creation order: catalogue, play field, controls, labels, launcher.
    void buildScene() {
        buildCatalogue();
        buildPlayField();
        buildControls();
        buildLabels();
        launcher = &engine.create("GameManager");
        launcher->setPosition({0.0f, -20.0f, 0.0f});  // the pool's spare balls wait out of sight
        GameAction& action = launcher->add<GameAction>();
        // The camera fitting's job in the game: the launch line height.
        if (GM* g = GM::getInstance()) g->setDefaultBallPositionY(kLaunchY);
        if (withWindows) {
            // After the launcher: a window's listener looks for the scene's launcher at creation.
            engine.input().setScreenSize({1080.0f, 1920.0f});
            rowfall::buildGameSceneModals(rowfall::buildModalCanvas(engine), &action);
        }
    }

    static rf::SceneObject& inactive(rf::Engine& e, const std::string& name, const std::string& tag = "Untagged") {
        rf::SceneObject& o = e.create(name);
        o.setActive(false);
        o.setTag(tag);
        return o;
    }

    rf::SceneObject& brickTemplate(const char* type) {
        rf::SceneObject& t = inactive(engine, std::string(type) + "Target", "Target");
        t.add<rf::Collider>(rf::Shape::box(0.45f, 0.45f));
        t.add<rf::SpriteRenderer>(rf::SpriteShape::RoundedSquare, rf::Color{}, rf::Vec2{0.9f, 0.9f});
        rf::SceneObject& label = engine.create("Label", &t);
        label.add<rf::TextRenderer>();
        label.add<Scaler>();
        t.addWith<Target>([type](Target& target) { target.type = type; });
        return t;
    }

    rf::SceneObject& featureTemplate(const char* kind) {
        rf::SceneObject& t = inactive(engine, kind, kind);
        t.add<rf::Collider>(rf::Shape::circle(0.3f), true);
        t.add<rf::SpriteRenderer>(rf::SpriteShape::Ring, rf::Color{});
        addPickUpScript(t, kind);
        return t;
    }

    static void addBallParts(rf::SceneObject& o) {
        o.setLayer(rf::kLayerBall);
        o.add<rf::BallBody>(0.25f);
        o.add<rf::SpriteRenderer>(rf::SpriteShape::Circle, rf::Color{}, rf::Vec2{0.5f, 0.5f});
        o.engine().create(Ball::kOwnGuardName, &o);  // shown while the ball carries a guard
        o.add<Ball>();
    }

    void buildCatalogue() {
        rf::SceneObject& ballTemplate = inactive(engine, "Ball");
        addBallParts(ballTemplate);
        rf::SceneObject& particles = inactive(engine, "BrickBurst", Target::kParticleTag);
        particles.add<rf::ParticleEmitter>();

        rf::SceneObject& holder = engine.create("ResourcesObject");
        holder.setTag("ResourcesObject");
        MyResources& res = holder.add<MyResources>();
        res.BallTemplate = &ballTemplate;
        res.SquareTargetTemplate = &brickTemplate(AG::Hazards::Square);
        res.CircularTargetTemplate = &brickTemplate(AG::Features::Circular);
        res.TriangleTargetTemplate = &brickTemplate(AG::Hazards::Triangle);
        res.LTriangleTargetTemplate = &brickTemplate(AG::Hazards::LTriangle);
        res.RTriangleTargetTemplate = &brickTemplate(AG::Hazards::RTriangle);
        res.LTTriangleTargetTemplate = &brickTemplate(AG::Hazards::LTTriangle);
        res.RTTriangleTargetTemplate = &brickTemplate(AG::Hazards::RTTriangle);
        res.FeatureBallTemplate = &featureTemplate(AG::Features::FeatureBall);
        res.FeatureStarTemplate = &featureTemplate(AG::Features::FeatureStar);
        res.FeatureGuardTemplate = &featureTemplate(AG::Features::FeatureGuard);
        res.FeatureHorizontalTemplate = &featureTemplate(AG::Features::FeatureHorizontal);
        res.FeatureVerticalTemplate = &featureTemplate(AG::Features::FeatureVertical);
        res.FeatureCrossTemplate = &featureTemplate(AG::Features::FeatureCross);
        res.FeatureMirrorTemplate = &featureTemplate(AG::Features::FeatureMirror);
    }

    void wall(const char* name, const char* tag, rf::Vec3 at, float hw, float hh) {
        rf::SceneObject& w = engine.create(name);
        w.setTag(tag);
        w.setPosition(at);
        w.add<rf::Collider>(rf::Shape::box(hw, hh));
    }

    void buildPlayField() {
        rf::SceneObject& cam = engine.create("Main Camera");
        cam.add<rf::Camera>().orthographicSize = 7.111f;
        wall("LeftWall", "Wall", {-4.5f, 0.0f, 0.0f}, 0.5f, 20.0f);
        wall("RightWall", "Wall", {4.5f, 0.0f, 0.0f}, 0.5f, 20.0f);
        wall("TopWall", "Wall", {0.0f, 6.5f, 0.0f}, 6.0f, 0.5f);
        wall("BottomWall", AG::Tag::WallBottom, {0.0f, kBottomFace - 0.5f, 0.0f}, 6.0f, 0.5f);
        // Pick-ups that slide off the board vanish in this area below the last row.
        rf::SceneObject& sweep = engine.create("BottomWallTrigger");
        sweep.setPosition({0.0f, kOrigin.y - 1.0f, 0.0f});
        sweep.add<rf::Collider>(rf::Shape::box(6.0f, 0.2f), true);
        sweep.add<BottomWall>();
        // A brick that slides one row below row 0 ends the game.
        rf::SceneObject& gameOver = engine.create("GameOverZone");
        gameOver.setTag(AG::Tag::GameOverZone);
        gameOver.setPosition({0.0f, kOrigin.y - 1.0f, 0.0f});
        gameOver.add<rf::Collider>(rf::Shape::box(6.0f, 0.2f), true);

        rf::SceneObject& spawn = engine.create("TargetSpawn");
        spawn.setTag("TargetSpawn");
        spawn.setPosition(kOrigin);

        sceneBall = &engine.create("Ball");
        sceneBall->setPosition({0.0f, kLaunchY, 0.0f});
        addBallParts(*sceneBall);
    }

    void buildControls() {
        liner = &engine.create("Liner");
        liner->setTag("Liner");
        liner->addWith<DrawLine>([this](DrawLine& d) { d.ballTransform = sceneBall; });
        moveBallObject = &engine.create("MoveBall");
        moveBallObject->addWith<MoveBall>([this](MoveBall& m) { m.ballTransform = sceneBall; });
        liner->get<DrawLine>()->moveBall = moveBallObject->get<MoveBall>();

        rf::SceneObject& killer = engine.create("LastRowKiller");
        killer.setTag("LastRowKiller");
        lastRowKillerButton = &killer.add<rf::UiButton>();
        rf::SceneObject& halver = engine.create("HalfReducer");
        halver.setTag("HalfReducer");
        halfReducerButton = &halver.add<rf::UiButton>();
        circuitBreaker = &engine.create("CircuitBreaker");
        circuitBreaker->setTag("CircuitBreaker");
        accelerator = &engine.create("Accelerator");
        accelerator->setTag("Accelerator");
        accelerator->add<AcceleratorMove>();  // as the game scene gives it
        startAnimation = &engine.create("StartAnimation");
        startAnimation->setTag("StartAnimation");
    }

    void buildLabels() {
        rf::SceneObject& guiObject = engine.create("GUIObject");
        guiObject.setTag("GUIObject");
        const auto label = [this](const char* name) -> rf::UiLabel& {
            rf::SceneObject& o = engine.create(name);
            return o.add<rf::UiLabel>();
        };
        rf::UiLabel& score = label("ScoreText");
        rf::UiLabel& best = label("MaxScoreText");
        rf::UiLabel& stars = label("StarText");
        ballCounter = &engine.create("BallCounter");
        rf::TextRenderer& counterText = ballCounter->add<rf::TextRenderer>();
        gui = &guiObject.add<GUIObjects>();
        gui->scoreText = &score;
        gui->maxScoreText = &best;
        gui->starText = &stars;
        gui->BallCounter = ballCounter;
        gui->BallCounterText = &counterText;
    }
};

}  // namespace rowfall::round_test
