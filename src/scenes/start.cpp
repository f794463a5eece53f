// "Start": the game scene, for both modes. Read top to bottom like a scene file:
//   1. the catalogue ("ResourcesObject") with every template: seven brick shapes, seven pick-ups,
//      the ball and the break burst, all kept inactive
//   2. the play field: camera, walls, the bottom wall with its landing collider and its pick-up
//      sweep, "DangerZone", "GameOverZone", "TargetSpawn", the launch ball
//   3. the controls: the aim ("Liner"), the launch-point drag, the dotted line
//   4. the interface: top panel (pause, level, best, stars), bottom panel (boosters, collect,
//      accelerator), the aim hint, "GUIObject" with the labels, the ball counter, and above it all
//      the game scene's modal windows with their keys (in a daily game also "Leaderboard", and
//      SUBMIT in the result windows)
//   5. the launcher, which adds the game manager of the mode, then the camera fitting, which needs
//      the game manager to exist
#include <string>
#include <utility>

#include "aiming/aim_clearance.h"
#include "aiming/dotted_line.h"
#include "aiming/draw_line.h"
#include "content/brick_look.h"
#include "content/my_resources.h"
#include "content/palette.h"
#include "daily/daily_challenge_gm.h"
#include "daily/daily_leaderboard.h"
#include "foundation/ag.h"
#include "platform/audio/audio_components.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/resources/resources.h"
#include "platform/scene/engine.h"
#include "platform/ui/input_hint.h"
#include "platform/ui/ui.h"
#include "presentation/accelerator_move.h"
#include "presentation/camera_fixer.h"
#include "presentation/danger_band.h"
#include "presentation/price_tag.h"
#include "presentation/scaler.h"
#include "presentation/speed_steps.h"
#include "presentation/start_animation.h"
#include "round/ball.h"
#include "round/features.h"
#include "round/gm.h"
#include "round/target.h"
#include "scenes/leaderboard_window.h"
#include "scenes/scenes.h"
#include "screens/game_action.h"
#include "screens/modal_windows.h"
#include "screens/screen_keys.h"

namespace rowfall {

namespace {

namespace pal = ui_palette;

constexpr rf::Color kWallColour = rf::Color::hex(0x2E3560);
constexpr rf::Color kSideColour = rf::Color::hex(0x0E1020);  // the frame beside the board in wide windows
constexpr rf::Color kCounterColour{1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kBrickSize = 0.9f;  // bricks leave a small gap in their one-unit cells
constexpr float kBallRadius = 0.2f;

// ---------------------------------------------------------------------------------------------
// 1. Templates

rf::SceneObject& inactive(rf::Engine& e, const std::string& name, const std::string& tag, rf::SceneObject* parent) {
    rf::SceneObject& o = e.create(name, parent);
    o.setActive(false);
    o.setTag(tag);
    return o;
}

void addBallParts(rf::Engine& e, rf::SceneObject& ball) {
    ball.setTag("Ball");
    ball.setLayer(rf::kLayerBall);
    ball.add<rf::BallBody>(kBallRadius);
    ball.add<rf::SpriteRenderer>(rf::SpriteId(rf::SpriteShape::Circle), rf::Color{},
                                 rf::Vec2{2 * kBallRadius, 2 * kBallRadius}, 20)
        .moving = true;
    // The guard a ball carries: a ring around it, shown while the guard is active.
    rf::SceneObject& guard = e.create(Ball::kOwnGuardName, &ball);
    guard
        .add<rf::SpriteRenderer>(rf::SpriteId(rf::SpriteShape::Ring), pal::kBlue.withAlpha(0.9f),
                                 rf::Vec2{0.62f, 0.62f}, 21)
        .moving = true;
    ball.add<Ball>();
}

struct BrickShape {
    const char* type;
    rf::Shape collider;
    rf::SpriteShape sprite;
    rf::Vec2 labelOffset;  // the counter sits on the solid part of the shape
    float numberRoom;      // how wide the counter may be there; a longer one shrinks
};

rf::SceneObject& brickTemplate(rf::Engine& e, rf::SceneObject& holder, const BrickShape& shape) {
    rf::SceneObject& t = inactive(e, std::string(shape.type) + "Template", "Target", &holder);
    t.add<rf::Collider>(shape.collider);
    t.add<rf::SpriteRenderer>(rf::SpriteId(shape.sprite), rf::Color{}, rf::Vec2{kBrickSize, kBrickSize}, 0);
    // The high-contrast edge: the same shape a little larger, behind the brick, shown by the look.
    rf::SceneObject& edge = e.create(Target::kEdgeName, &t);
    const float edgeSize = kBrickSize + 2.0f * kHighContrastEdgeWidth;
    edge.add<rf::SpriteRenderer>(rf::SpriteId(shape.sprite), kHighContrastEdge, rf::Vec2{edgeSize, edgeSize}, -1);
    edge.setActive(false);
    rf::SceneObject& label = e.create("Counter", &t);
    label.setLocalPosition({shape.labelOffset.x, shape.labelOffset.y, 0.0f});
    auto& text = label.add<rf::TextRenderer>();
    text.size = 0.36f;
    text.maxWidth = shape.numberRoom;
    text.color = kCounterColour;
    text.sortingOrder = 1;
    label.add<Scaler>().setEnabled(false);
    t.addWith<Target>([&](Target& target) { target.type = shape.type; });
    return t;
}

rf::SceneObject& featureTemplate(rf::Engine& e, rf::SceneObject& holder, const char* kind, rf::SpriteShape icon,
                                 rf::Color colour) {
    rf::SceneObject& t = inactive(e, kind, kind, &holder);
    t.add<rf::Collider>(rf::Shape::circle(0.3f), true);
    if (std::string_view(kind) == AG::Features::FeatureBall) {
        // A ring with a dot, as on the help page, so it never reads as a ball in play: the dot is
        // the object's own picture, where the game shows the selected skin, smaller than a ball.
        t.add<rf::SpriteRenderer>(rf::SpriteId(rf::SpriteShape::Circle), colour, rf::Vec2{0.26f, 0.26f}, 4);
        e.create("Ring", &t).add<rf::SpriteRenderer>(rf::SpriteId(icon), colour, rf::Vec2{0.56f, 0.56f}, 3);
    } else {
        t.add<rf::SpriteRenderer>(rf::SpriteId(icon), colour, rf::Vec2{0.5f, 0.5f}, 3);
    }
    rf::SceneObject& glow = e.create("Glow", &t);
    glow.add<rf::SpriteRenderer>(rf::SpriteId(rf::SpriteShape::Glow), colour.withAlpha(0.45f), rf::Vec2{0.95f, 0.95f},
                                 2);
    addPickUpScript(t, kind);
    return t;
}

void buildCatalogue(rf::Engine& e) {
    rf::SceneObject& holder = e.create("ResourcesObject");
    holder.setTag("ResourcesObject");

    rf::SceneObject& ballTemplate = inactive(e, "BallTemplate", "Ball", &holder);
    addBallParts(e, ballTemplate);

    rf::SceneObject& burst = inactive(e, "BrickBurst", Target::kParticleTag, &holder);
    auto& emitter = burst.add<rf::ParticleEmitter>();
    emitter.sortingOrder = 30;
    emitter.playOnActivation = false;

    const float h = kBrickSize * 0.5f;
    const BrickShape shapes[] = {
        {AG::Hazards::Square, rf::Shape::box(h, h), rf::SpriteShape::RoundedSquare, {0.0f, 0.0f}, 0.76f},
        {AG::Features::Circular, rf::Shape::circle(h), rf::SpriteShape::Circle, {0.0f, 0.0f}, 0.7f},
        {AG::Hazards::Triangle,
         rf::Shape::triangleIsosceles(kBrickSize),
         rf::SpriteShape::Triangle,
         {0.0f, -0.12f},
         0.5f},
        {AG::Hazards::LTriangle,
         rf::Shape::triangleBottomLeft(kBrickSize),
         rf::SpriteShape::RightTriangleBL,
         {-0.14f, -0.14f},
         0.42f},
        {AG::Hazards::RTriangle,
         rf::Shape::triangleBottomRight(kBrickSize),
         rf::SpriteShape::RightTriangleBR,
         {0.14f, -0.14f},
         0.42f},
        {AG::Hazards::LTTriangle,
         rf::Shape::triangleTopLeft(kBrickSize),
         rf::SpriteShape::RightTriangleTL,
         {-0.14f, 0.14f},
         0.42f},
        {AG::Hazards::RTTriangle,
         rf::Shape::triangleTopRight(kBrickSize),
         rf::SpriteShape::RightTriangleTR,
         {0.14f, 0.14f},
         0.42f},
    };
    rf::SceneObject* bricks[7] = {};
    for (int i = 0; i < 7; ++i) bricks[i] = &brickTemplate(e, holder, shapes[i]);

    MyResources& res = holder.add<MyResources>();
    res.BallTemplate = &ballTemplate;
    res.SquareTargetTemplate = bricks[0];
    res.CircularTargetTemplate = bricks[1];
    res.TriangleTargetTemplate = bricks[2];
    res.LTriangleTargetTemplate = bricks[3];
    res.RTriangleTargetTemplate = bricks[4];
    res.LTTriangleTargetTemplate = bricks[5];
    res.RTTriangleTargetTemplate = bricks[6];
    res.FeatureBallTemplate = &featureTemplate(e, holder, AG::Features::FeatureBall, rf::SpriteShape::Ball, pal::kText);
    res.FeatureStarTemplate =
        &featureTemplate(e, holder, AG::Features::FeatureStar, rf::SpriteShape::Star, pal::kYellow);
    res.FeatureGuardTemplate =
        &featureTemplate(e, holder, AG::Features::FeatureGuard, rf::SpriteShape::Shield, pal::kBlue);
    res.FeatureHorizontalTemplate =
        &featureTemplate(e, holder, AG::Features::FeatureHorizontal, rf::SpriteShape::LineHorizontal, pal::kOrange);
    res.FeatureVerticalTemplate =
        &featureTemplate(e, holder, AG::Features::FeatureVertical, rf::SpriteShape::LineVertical, pal::kOrange);
    res.FeatureCrossTemplate =
        &featureTemplate(e, holder, AG::Features::FeatureCross, rf::SpriteShape::LineCross, pal::kOrange);
    res.FeatureMirrorTemplate =
        &featureTemplate(e, holder, AG::Features::FeatureMirror, rf::SpriteShape::Mirror, pal::kViolet);
    res.BallSprite = rf::resources::sprite("Sprites/Balls/Default").value_or(rf::SpriteId(rf::SpriteShape::Ball));
}

// ---------------------------------------------------------------------------------------------
// 2. Play field. Positions here are only starting points: the camera fitting moves the walls, the
// launch ball, the grid origin and the danger zone to fit the screen.

struct Field {
    rf::SceneObject* wallBottom = nullptr;
    rf::SceneObject* wallTop = nullptr;
    rf::SceneObject* wallLeft = nullptr;
    rf::SceneObject* wallRight = nullptr;
    rf::SceneObject* targetSpawn = nullptr;
    rf::SceneObject* dangerZone = nullptr;
    rf::SceneObject* ball = nullptr;
};

/// A wall whose collider is `halfSize` around `offset` from its position; the line shows its inner face.
rf::SceneObject& wall(rf::Engine& e, const char* name, const char* tag, rf::Vec2 halfSize, rf::Vec2 offset,
                      rf::Vec2 faceFrom, rf::Vec2 faceTo) {
    rf::SceneObject& w = e.create(name);
    w.setTag(tag);
    w.add<rf::Collider>(rf::Shape::box(halfSize.x, halfSize.y, offset));
    auto& line = w.add<rf::LineRenderer>();
    line.useWorldSpace = false;
    line.setPositions({faceFrom.x, faceFrom.y, 0.0f}, {faceTo.x, faceTo.y, 0.0f});
    line.startWidth = line.endWidth = 0.06f;
    line.color = kWallColour;
    line.sortingOrder = -5;
    return w;
}

Field buildPlayField(rf::Engine& e) {
    rf::SceneObject& cam = e.create("Main Camera");
    auto& camera = cam.add<rf::Camera>();
    camera.orthographicSize = 7.111f;
    camera.background = pal::kBackground;

    Field f;
    // Side walls are one unit thick and centred half a unit outside the board; the ceiling hangs
    // from the top panel; the bottom wall's top face lies where a landed ball rests on it.
    f.wallLeft = &wall(e, "WallLeft", "Wall", {0.5f, 30.0f}, {}, {0.5f, -30.0f}, {0.5f, 30.0f});
    f.wallRight = &wall(e, "WallRight", "Wall", {0.5f, 30.0f}, {}, {-0.5f, -30.0f}, {-0.5f, 30.0f});
    f.wallTop = &wall(e, "WallTop", "Wall", {8.0f, 0.5f}, {0.0f, 0.5f}, {-8.0f, 0.0f}, {8.0f, 0.0f});
    const float face = 0.4f - kBallRadius;
    f.wallBottom =
        &wall(e, "WallBottom", AG::Tag::WallBottom, {8.0f, 0.5f}, {0.0f, face - 0.5f}, {-8.0f, face}, {8.0f, face});

    f.targetSpawn = &e.create("TargetSpawn");
    f.targetSpawn->setTag("TargetSpawn");
    f.targetSpawn->setPosition({-3.5f, -4.5f, 0.0f});
    // A brick that slides one row below row 0 ends the game; the zone rides with the grid origin.
    rf::SceneObject& gameOver = e.create("GameOverZone", f.targetSpawn);
    gameOver.setTag(AG::Tag::GameOverZone);
    gameOver.setLocalPosition({3.5f, -1.0f, 0.0f});
    gameOver.add<rf::Collider>(rf::Shape::box(7.0f, 0.2f), true);
    // The zones are bookkeeping areas, not surfaces: the aim's casts look through them.
    gameOver.setLayer(rf::kLayerIgnoreCasts);
    // Pick-ups that slide off the bottom of the board vanish in the same row.
    rf::SceneObject& sweep = e.create("BottomWallTrigger", f.targetSpawn);
    sweep.setLocalPosition({3.5f, -1.0f, 0.0f});
    sweep.add<rf::Collider>(rf::Shape::box(7.0f, 0.2f), true);
    sweep.setLayer(rf::kLayerIgnoreCasts);
    sweep.add<BottomWall>();
    // One row above the lowest board row: bricks here pulse their counters.
    f.dangerZone = &e.create("DangerZone");
    f.dangerZone->setTag(AG::Tag::DangerZone);
    f.dangerZone->setPosition({0.0f, -3.5f, 0.0f});
    f.dangerZone->add<rf::Collider>(rf::Shape::box(7.0f, 0.2f), true);
    f.dangerZone->setLayer(rf::kLayerIgnoreCasts);
    // What the player sees of it: the lowest rows turn red while a brick stands there, behind the
    // bricks and over the walls' lines.
    rf::SceneObject& danger = e.create("DangerBand");
    rf::SceneObject& band = e.create("Band", &danger);
    auto& bandSprite = band.add<rf::SpriteRenderer>(rf::SpriteId(rf::SpriteShape::Square), pal::kPink.withAlpha(0.2f),
                                                    rf::Vec2{8.0f, 2.0f}, -4);
    rf::SceneObject& edge = e.create("Edge", &danger);
    auto& edgeSprite =
        edge.add<rf::SpriteRenderer>(rf::SpriteId(rf::SpriteShape::Square), pal::kPink, rf::Vec2{8.0f, 0.07f}, -3);
    band.setActive(false);
    edge.setActive(false);
    danger.addWith<DangerBand>([&](DangerBand& d) {
        d.band = &bandSprite;
        d.edge = &edgeSprite;
    });

    f.ball = &e.create("Ball");
    f.ball->setPosition({0.0f, -5.6f, 0.0f});
    addBallParts(e, *f.ball);
    return f;
}

// ---------------------------------------------------------------------------------------------
// 3. Controls

rf::SceneObject& buildControls(rf::Engine& e, rf::SceneObject& ball) {
    rf::SceneObject& moveBall = e.create("MoveBall");
    rf::SceneObject& highlight = e.create("MoveBallHighlight", &moveBall);
    auto& glow = highlight.add<rf::SpriteRenderer>(rf::SpriteId(rf::SpriteShape::Glow), pal::kText.withAlpha(0.5f),
                                                   rf::Vec2{1.2f, 1.2f}, 19);
    moveBall.addWith<MoveBall>([&](MoveBall& m) {
        m.ballTransform = &ball;
        m.highlight = &glow;
    });
    // The highlight follows the launch ball.
    highlight.setParent(&ball, false);

    rf::SceneObject& liner = e.create("Liner");
    liner.setTag("Liner");
    auto& dragLine = liner.add<rf::LineRenderer>();
    dragLine.color = rf::Color{1.0f, 1.0f, 1.0f, 0.18f};
    dragLine.startWidth = 0.02f;
    dragLine.endWidth = 0.12f;
    dragLine.sortingOrder = 38;
    // No ball line: the dotted path already shows where the ball goes, and a plain line to the
    // first hit would stay on screen between rounds.
    liner.addWith<DrawLine>([&](DrawLine& d) {
        d.ballTransform = &ball;
        d.moveBall = moveBall.get<MoveBall>();
    });

    e.create("DottedLine").add<DottedLine::DottedLine>();
    return moveBall;
}

// ---------------------------------------------------------------------------------------------
// 4. Interface

struct Interface {
    rf::UiRect* topPanel = nullptr;
    rf::UiRect* bottomPanel = nullptr;
    rf::UiLabel* starText = nullptr;
    rf::UiButton* lastRowKiller = nullptr;
    rf::UiButton* halfReducer = nullptr;
};

rf::UiButton& iconButton(rf::SceneObject& parent, const char* name, rf::Vec2 anchor, rf::Vec2 pos, rf::Vec2 size,
                         rf::SpriteShape icon, rf::Color colour, const char* caption) {
    rf::SceneObject& o = rf::createUiObject(parent, name, rf::UiRect::anchored(anchor, pos, size));
    auto& bg = o.add<rf::UiImage>(colour, std::min(size.x, size.y) * 0.3f);
    bg.shadow = rf::UiShadow{};
    rf::SceneObject& iconObject = rf::createUiObject(
        o, "Icon",
        rf::UiRect::anchored({0.5f, 0.5f}, {0.0f, caption ? 18.0f : 0.0f}, {size.y * 0.42f, size.y * 0.42f}));
    iconObject.add<rf::UiImage>(rf::SpriteId(icon), pal::kInk);
    if (caption) {
        rf::SceneObject& c = rf::createUiObject(
            o, "Caption", rf::UiRect::anchored({0.5f, 0.0f}, {0.0f, 34.0f}, {size.x - 16.0f, 52.0f}));
        c.add<rf::UiLabel>(caption, 34.0f, pal::kInk, true);
    }
    return o.add<rf::UiButton>();
}

GameAction* launcherOf(rf::Engine& e) { return e.findFirst<GameAction>(); }

/// A button handler that reaches the scene's launcher when clicked.
std::function<void()> toLauncher(rf::Engine& e, void (GameAction::*handler)()) {
    return [&e, handler] {
        if (GameAction* g = launcherOf(e)) (g->*handler)();
    };
}

Interface buildInterface(rf::Engine& e, rf::SceneObject& ball, DrawLine* aim) {
    Interface ui;
    rf::SceneObject& root = e.create("Canvas");
    root.add<rf::UiCanvas>();
    // Everything sits in a column of the reference width: on a phone that is the whole screen, in a
    // wider window it is the board's width, so the controls stay next to the board.
    rf::UiRect columnRect;
    columnRect.setAnchors({0.5f, 0.0f}, {0.5f, 1.0f});
    columnRect.sizeDelta = {rf::UiCanvas::kReferenceSize.x, 0.0f};
    rf::SceneObject& canvas = rf::createUiObject(root, "Column", columnRect);

    // --- top panel: pause, level, best, stars
    rf::SceneObject& top = rf::createUiObject(canvas, "TopPanel", rf::UiRect::horizontalBand(1.0f, -125.0f, 250.0f));
    top.add<rf::UiImage>(pal::kPanel).shadow = rf::UiShadow{};
    ui.topPanel = top.get<rf::UiRect>();

    rf::UiButton& pause = iconButton(top, "PauseButton", {0.0f, 0.5f}, {100.0f, 0.0f}, {120.0f, 120.0f},
                                     rf::SpriteShape::Pause, pal::kPanelRaised, nullptr);
    pause.object().findChild("Icon")->get<rf::UiImage>()->color = pal::kText;
    pause.onClick = toLauncher(e, &GameAction::PauseGame);

    // The big number is the level; a caption says so, and so what "Best" under it counts.
    rf::SceneObject& levelCaption =
        rf::createUiObject(top, "LevelCaption", rf::UiRect::anchored({0.5f, 0.5f}, {0.0f, 92.0f}, {460.0f, 46.0f}));
    // The normal game counts levels there; the daily game shows its score (its rows are counted below).
    const bool daily = AG::GameMode() == AG::GAME_MODE::DAILY_CHALLANGE_MODE;
    levelCaption.add<rf::UiLabel>(daily ? "SCORE" : "LEVEL", 30.0f, pal::kTextMuted, true);
    rf::SceneObject& score =
        rf::createUiObject(top, "ScoreText", rf::UiRect::anchored({0.5f, 0.5f}, {0.0f, 14.0f}, {460.0f, 110.0f}));
    score.add<rf::UiLabel>("1", 92.0f, pal::kText, true);
    rf::SceneObject& best =
        rf::createUiObject(top, "MaxScoreText", rf::UiRect::anchored({0.5f, 0.5f}, {0.0f, -72.0f}, {460.0f, 56.0f}));
    best.add<rf::UiLabel>("Best: 0", 40.0f, pal::kTextMuted);

    rf::SceneObject& starPill =
        rf::createUiObject(top, "StarPill", rf::UiRect::anchored({1.0f, 0.5f}, {-170.0f, 0.0f}, {260.0f, 104.0f}));
    starPill.add<rf::UiImage>(pal::kPanelRaised, 52.0f);
    rf::SceneObject& starIcon =
        rf::createUiObject(starPill, "StarIcon", rf::UiRect::anchored({0.0f, 0.5f}, {56.0f, 0.0f}, {64.0f, 64.0f}));
    starIcon.add<rf::UiImage>(rf::SpriteId(rf::SpriteShape::Star), pal::kYellow);
    rf::SceneObject& stars =
        rf::createUiObject(starPill, "StarText", rf::UiRect::anchored({0.0f, 0.5f}, {170.0f, 0.0f}, {140.0f, 70.0f}));
    auto& starLabel = stars.add<rf::UiLabel>("0", 50.0f, pal::kText, true);
    starLabel.alignment = {rf::HAlign::Left, rf::VAlign::Middle};
    ui.starText = &starLabel;

    // --- bottom panel: boosters on the left, collect and speed-up on the right
    rf::SceneObject& bottom =
        rf::createUiObject(canvas, "BottomPanel", rf::UiRect::horizontalBand(0.0f, 150.0f, 300.0f));
    bottom.add<rf::UiImage>(pal::kPanel).shadow = rf::UiShadow{{0.0f, 10.0f}};
    ui.bottomPanel = bottom.get<rf::UiRect>();

    rf::UiButton& killer = iconButton(bottom, "LastRowKiller", {0.0f, 0.5f}, {150.0f, 0.0f}, {200.0f, 200.0f},
                                      rf::SpriteShape::LineHorizontal, pal::kOrange, "10");
    killer.object().setTag("LastRowKiller");
    killer.onClick = toLauncher(e, &GameAction::LastRowKiller);
    rf::UiButton& halver = iconButton(bottom, "HalfReducer", {0.0f, 0.5f}, {380.0f, 0.0f}, {200.0f, 200.0f},
                                      rf::SpriteShape::Lightning, pal::kYellow, "20");
    halver.object().setTag("HalfReducer");
    halver.onClick = toLauncher(e, &GameAction::HalfReducer);
    ui.lastRowKiller = &killer;
    ui.halfReducer = &halver;
    // A booster the stars do not pay for dims its price and wears a plus: a press offers stars.
    for (auto [button, cost] :
         {std::pair{&killer, AG::COST::LAST_ROW_KILLER_COST}, std::pair{&halver, AG::COST::HALF_REDUCER_COST}}) {
        rf::SceneObject& o = button->object();
        rf::SceneObject& plus =
            rf::createUiObject(o, "Short", rf::UiRect::anchored({1.0f, 1.0f}, {-14.0f, -14.0f}, {64.0f, 64.0f}));
        auto& disc = plus.add<rf::UiImage>(rf::SpriteId(rf::SpriteShape::Circle), pal::kPanelRaised);
        disc.shadow = rf::UiShadow{};
        disc.raycastTarget = false;
        rf::createUiObject(plus, "Icon", rf::UiRect::anchored({0.5f, 0.5f}, {0.0f, 0.0f}, {38.0f, 38.0f}))
            .add<rf::UiImage>(rf::SpriteId(rf::SpriteShape::Plus), pal::kYellow)
            .raycastTarget = false;
        plus.setActive(false);
        // While a volley flies the boosters wait: a lock on the corner says so beside the fade.
        rf::SceneObject& lock =
            rf::createUiObject(o, "Waiting", rf::UiRect::anchored({0.0f, 1.0f}, {14.0f, -14.0f}, {64.0f, 64.0f}));
        auto& lockDisc = lock.add<rf::UiImage>(rf::SpriteId(rf::SpriteShape::Circle), pal::kPanelRaised);
        lockDisc.raycastTarget = false;
        rf::createUiObject(lock, "Icon", rf::UiRect::anchored({0.5f, 0.5f}, {0.0f, 0.0f}, {36.0f, 36.0f}))
            .add<rf::UiImage>(rf::SpriteId(rf::SpriteShape::Lock), pal::kText)
            .raycastTarget = false;
        lock.setActive(false);
        button->disabledMark = &lock;
        o.addWith<PriceTag>([&, cost = cost](PriceTag& t) {
            t.balance = [] { return AG::Instance().pref.StarCount; };
            t.cost = cost;
            t.price = o.findChild("Caption")->get<rf::UiLabel>();
            t.shortBadge = &plus;
        });
    }

    rf::UiButton& collect = iconButton(bottom, "CircuitBreaker", {1.0f, 0.5f}, {-290.0f, 0.0f}, {200.0f, 200.0f},
                                       rf::SpriteShape::ArrowDown, pal::kGreen, "Collect");
    collect.object().setTag("CircuitBreaker");
    collect.onClick = toLauncher(e, &GameAction::CollectBalls);
    // The speed-up tab waits just outside the right edge, level with the panel's top, and slides in
    // during a volley (AcceleratorMove moves it between x = 100 and x = -75).
    rf::UiRect tab = rf::UiRect::anchored({1.0f, 0.0f}, {100.0f, 300.0f}, {75.0f, 170.0f}, {0.0f, 0.5f});
    rf::SceneObject& speedObject = rf::createUiObject(canvas, "Accelerator", tab);
    speedObject.setTag("Accelerator");
    speedObject.add<rf::UiImage>(pal::kBlue, 30.0f).shadow = rf::UiShadow{};
    rf::SceneObject& speedIcon =
        rf::createUiObject(speedObject, "Icon", rf::UiRect::anchored({0.5f, 0.5f}, {0.0f, 24.0f}, {50.0f, 50.0f}));
    speedIcon.add<rf::UiImage>(rf::SpriteId(rf::SpriteShape::FastForward), pal::kInk);
    // Three pips under the icon, lit up to the current speed step, so a press shows at once.
    auto& steps = speedObject.add<SpeedSteps>();
    const int stepCount = 1 + static_cast<int>((kMaxBallSpeed - kInitialBallSpeed) / kBallSpeedStep + 0.5f);
    for (int i = 0; i < stepCount; ++i) {
        const float y = -24.0f - 22.0f * float(i);
        rf::SceneObject& pip = rf::createUiObject(speedObject, "Step" + std::to_string(i + 1),
                                                  rf::UiRect::anchored({0.5f, 0.5f}, {0.0f, y}, {16.0f, 16.0f}));
        steps.pips.emplace_back(&pip.add<rf::UiImage>(rf::SpriteId(rf::SpriteShape::Circle), pal::kInk));
    }
    steps.lit = pal::kInk;
    steps.unlit = pal::kInk.withAlpha(0.25f);
    steps.currentStep = [] {
        const GM* gm = GM::getInstance();
        const float speed = gm ? gm->shot().speed : kInitialBallSpeed;
        return 1 + static_cast<int>((speed - kInitialBallSpeed) / kBallSpeedStep + 0.5f);
    };
    speedObject.add<rf::UiButton>().onClick = toLauncher(e, &GameAction::AcceleratorClicked);
    speedObject.add<AcceleratorMove>();

    // --- the first-shot hint: a fingertip that drags up from the launch point, and a line of text
    rf::SceneObject& hint = rf::createUiObject(canvas, "StartAnimation",
                                               rf::UiRect::anchored({0.5f, 0.0f}, {0.0f, 580.0f}, {900.0f, 80.0f}));
    hint.setTag("StartAnimation");
    hint.add<rf::UiLabel>("Drag to aim, release to fire", 44.0f, pal::kTextMuted);
    // The same for keys or a controller, in the glyphs of the one used last.
    rf::SceneObject& keyHint =
        rf::createUiObject(hint, "AimKeyHint", rf::UiRect::anchored({0.5f, 0.0f}, {0.0f, -30.0f}, {900.0f, 60.0f}));
    keyHint.add<rf::UiLabel>("", 38.0f, pal::kTextMuted);
    keyHint.add<rf::InputHint>("or {aim} to aim, {fire} to fire");
    // A pointing hand, its fingertip on the point that moves: nothing like a pick-up's ring. A dark
    // copy a little larger behind it keeps it clear over bricks and board alike.
    rf::SceneObject& finger = e.create("Hand", &hint);
    finger.setPosition({0.0f, -3.0f, 0.0f});
    constexpr float kHandSize = 1.2f;
    // The sprite's fingertip is at (-0.12, 0.93) of its -1..1 square: put it on the hand's point.
    const rf::Vec3 tipOffset{0.12f * kHandSize * 0.5f, -0.93f * kHandSize * 0.5f, 0.0f};
    rf::SceneObject& shade = e.create("HandShade", &finger);
    shade.setLocalPosition(tipOffset + rf::Vec3{0.02f, -0.03f, 0.0f});
    shade.add<rf::SpriteRenderer>(rf::SpriteId(rf::SpriteShape::Hand), pal::kInk.withAlpha(0.7f),
                                  rf::Vec2{kHandSize * 1.12f, kHandSize * 1.12f}, 46);
    rf::SceneObject& palm = e.create("Tip", &finger);
    palm.setLocalPosition(tipOffset);
    palm.add<rf::SpriteRenderer>(rf::SpriteId(rf::SpriteShape::Hand), pal::kText, rf::Vec2{kHandSize, kHandSize}, 47);
    hint.addWith<StartAnimation>([&](StartAnimation& a) { a.handGO = &finger; });

    // --- beside the column, in a window wider than a phone: a frame over the unused sides, which
    // also hides the speed-up tab while it waits outside the column's edge
    // (each reaches a little past the window's edge, so no edge pixel of the tab shows there).
    const float half = rf::UiCanvas::kReferenceSize.x * 0.5f;
    constexpr float kPastEdge = 200.0f;
    rf::UiRect left;
    left.setAnchors({0.0f, 0.0f}, {0.5f, 1.0f});
    left.pivot = {0.0f, 0.5f};
    left.anchoredPosition = {-kPastEdge, 0.0f};
    left.sizeDelta = {kPastEdge - half, 0.0f};
    rf::createUiObject(root, "SideLeft", left).add<rf::UiImage>(kSideColour);
    rf::UiRect right;
    right.setAnchors({0.5f, 0.0f}, {1.0f, 1.0f});
    right.pivot = {1.0f, 0.5f};
    right.anchoredPosition = {kPastEdge, 0.0f};
    right.sizeDelta = {kPastEdge - half, 0.0f};
    rf::createUiObject(root, "SideRight", right).add<rf::UiImage>(kSideColour);

    // --- the ball counter follows the launch point in the world; its label stands beside the
    // ball, on the side the aim is not heading, so the dotted line never runs through it
    rf::SceneObject& counter = e.create("BallCounter");
    rf::SceneObject& counterLabel = e.create("BallCounterLabel", &counter);
    auto& counterText = counterLabel.add<rf::TextRenderer>();
    counterText.size = 0.3f;
    counterText.color = pal::kText;
    counterText.sortingOrder = 45;
    counterLabel.addWith<AimClearance>([&](AimClearance& a) {
        a.ball = &ball;
        a.aim = aim;
    });
    counter.add<rf::TextEcho>().source = &counterText;  // the dump's objects.BallCounter.text

    rf::SceneObject& guiObject = e.create("GUIObject");
    guiObject.setTag("GUIObject");
    auto& gui = guiObject.add<GUIObjects>();
    gui.scoreText = score.get<rf::UiLabel>();
    gui.maxScoreText = best.get<rf::UiLabel>();
    gui.starText = &starLabel;
    gui.BallCounter = &counter;
    gui.BallCounterText = &counterText;

    // --- the windows, on their own canvas above the game interface; Escape pauses the game
    rf::SceneObject& modals = buildModalCanvas(e);
    buildGameSceneModals(modals);
    if (AG::GameMode() == AG::GAME_MODE::DAILY_CHALLANGE_MODE) {
        // A finished daily game goes to the leaderboard from its result window, if the player says so.
        addLeaderboardWindow(e, modals, {}, false);
        addSubmitResultButtons(modals, [&e] {
            if (auto* l = e.findFirst<DailyLeaderboard>()) l->SubmitResult(AG::Day());
        });
    }
    // The collect key (C unless the player chose another) and the controller's X do what the
    // Collect button does while it shows; the booster keys and the shoulder buttons press the
    // boosters. A button that is hidden or switched off ignores its key, as it ignores a click.
    // The arrows aim here, so the screen has no focus walk of its own (its windows do); its
    // buttons have their keys and controller buttons instead.
    modals.addWith<rf::UiFocusRules>([](rf::UiFocusRules& rules) { rules.screenWalk = false; });
    const auto pressing = [](rf::Ref<rf::UiButton> button) {
        return [button] {
            rf::UiButton* b = button.get();
            if (b && b->object().activeInHierarchy() && b->interactable && b->onClick) b->onClick();
        };
    };
    modals.addWith<ScreenKeys>([&e, &collect, &ui, pressing](ScreenKeys& k) {
        k.actions.emplace_back(rf::Action::Collect, pressing(&collect));
        k.actions.emplace_back(rf::Action::BoosterOne, pressing(ui.lastRowKiller));
        k.actions.emplace_back(rf::Action::BoosterTwo, pressing(ui.halfReducer));
        const auto pause = [&e] {
            GameAction* g = launcherOf(e);
            if (g && GM::getInstance() && GM::getInstance()->state == GameState::RUNNING) g->PauseGame();
        };
        k.actions.emplace_back(rf::Action::Pause, pause);
        k.back = pause;
    });
    return ui;
}

}  // namespace

void buildStart(rf::Engine& e) {
    buildCatalogue(e);
    Field field = buildPlayField(e);
    buildControls(e, *field.ball);
    rf::SceneObject* liner = e.findByName("Liner");
    Interface ui = buildInterface(e, *field.ball, liner ? liner->get<DrawLine>() : nullptr);

    // 5. The launcher adds the game manager of the mode; the pool's spare balls wait below the screen.
    rf::SceneObject& manager = e.create("GameManager");
    manager.setPosition({0.0f, -40.0f, 0.0f});
    manager.add<rf::AudioSource>();
    // The launcher keeps the star label up to date (after a gift, a purchase).
    manager.addWith<GameAction>([&](GameAction& g) {
        g.StarText = ui.starText;
        g.addDailyGameManager = [](rf::SceneObject& o) { o.add<DailyChallengeGM>(); };
    });

    e.create("CameraFixer").addWith<CameraFixer>([&](CameraFixer& c) {
        c.bottomPanel = ui.bottomPanel;
        c.topPanel = ui.topPanel;
        c.WallBottomTransform = field.wallBottom;
        c.WallTopTransform = field.wallTop;
        c.WallLeftTransform = field.wallLeft;
        c.WallRightTransform = field.wallRight;
        c.TargetSpawnTransform = field.targetSpawn;
        c.ballTransform = field.ball;
        c.dangerZoneTransform = field.dangerZone;
    });
}

}  // namespace rowfall
