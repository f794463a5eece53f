// DrawLine: the aim through the real frame loop, with a camera, walls and pick-ups on real Box2D.
// Screen 1024x2048 with an orthographic size of 8 gives 128 pixels per unit, so screen and world
// points convert exactly: world (x, y) is screen (512 + 128x, 1024 + 128y).
#include "aiming/draw_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "aiming/dotted_line.h"
#include "common/platform_test_support.h"
#include "common/stub_gm.h"
#include "foundation/ag.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/scene/engine.h"
#include "round/ball.h"
#include "round/gm.h"

using namespace rowfall;

namespace {

using rf::test::kFrame;
constexpr float kPpu = 128.0f;
constexpr float kBottomPanelPx = 256.0f;  // world y -6
constexpr float kTopPanelPx = 1792.0f;    // world y 6
constexpr float kDelta = 0.5f;

rf::Vec2 screenOf(rf::Vec2 world) { return {512.0f + kPpu * world.x, 1024.0f + kPpu * world.y}; }

/// A game manager that only holds a state: the aim reads nothing else of it.
using StateOnlyGM = rowfall::test::StubGM;

class DrawLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.input().setScreenSize({1024.0f, 2048.0f});
        engine.create("Main Camera").addWith<rf::Camera>([](rf::Camera& c) { c.orthographicSize = 8.0f; });
        AG& ag = AG::Instance();
        ag.bottomPanelHeightInScreenCoordinate = kBottomPanelPx;
        ag.topPanelHeightInScreenCoordinate = kTopPanelPx;

        // The board: inner faces at x = +-4, y = -7 and y = 7.
        wall("WallLeft", {-4.5f, 0.0f}, {0.5f, 8.0f});
        wall("WallRight", {4.5f, 0.0f}, {0.5f, 8.0f});
        wall("WallTop", {0.0f, 7.5f}, {5.0f, 0.5f});
        wall("WallBottom", {0.0f, -7.5f}, {5.0f, 0.5f});

        ball = &engine.create("Ball");
        ball->setTag("Ball");
        ball->setLayer(rf::kLayerBall);
        ball->setPosition({0.0f, -6.0f, 0.0f});
        ball->add<rf::BallBody>(0.25f);

        auto& ballLineObject = engine.create("BallLine");
        ballLine = &ballLineObject.add<rf::LineRenderer>();

        dotted = &engine.create("DottedLine").addWith<DottedLine::DottedLine>([](DottedLine::DottedLine& d) {
            d.Delta = kDelta;
        });

        auto& liner = engine.create("Liner");
        liner.setTag("Liner");
        aim = &liner.addWith<DrawLine>([&](DrawLine& d) {
            d.ballTransform = ball;
            d.ballLine = ballLine;
        });
        engine.runFrame(kFrame);
    }

    rf::SceneObject& wall(const char* tag, rf::Vec2 pos, rf::Vec2 half) {
        auto& o = engine.create(tag);
        o.setTag(tag);
        o.setPosition({pos.x, pos.y, 0.0f});
        o.add<rf::Collider>(rf::Shape::box(half.x, half.y));
        return o;
    }
    rf::SceneObject& pickUp(const char* tag, rf::Vec2 pos) {
        auto& o = engine.create(tag);
        o.setTag(tag);
        o.setPosition({pos.x, pos.y, 0.0f});
        o.add<rf::Collider>(rf::Shape::circle(0.3f), true);
        return o;
    }

    // One frame of pointer input each, at world points.
    void pressAtScreen(rf::Vec2 screen) {
        engine.input().beginFrame();
        engine.input().pointerDown(screen);
        engine.runFrame(kFrame);
    }
    void press(rf::Vec2 world) { pressAtScreen(screenOf(world)); }
    void hold(rf::Vec2 world) {
        engine.input().beginFrame();
        engine.input().pointerMove(screenOf(world));
        engine.runFrame(kFrame);
    }
    void release(rf::Vec2 world) {
        engine.input().beginFrame();
        engine.input().pointerUp(screenOf(world));
        engine.runFrame(kFrame);
    }
    void idle() {
        engine.input().beginFrame();
        engine.runFrame(kFrame);
    }
    /// Press at `from`, hold at `to`; the aim is still in progress afterwards.
    void drag(rf::Vec2 from, rf::Vec2 to) {
        press(from);
        hold(to);
    }
    [[nodiscard]] int dotObjects() const {
        int n = 0;
        for (const auto* c : dotted->object().children())
            if (!c->destroyed()) ++n;
        return n;
    }

    rf::test::TempDataFolder data;
    rf::Engine engine;
    rf::SceneObject* ball = nullptr;
    rf::LineRenderer* ballLine = nullptr;
    DottedLine::DottedLine* dotted = nullptr;
    DrawLine* aim = nullptr;
};

// ---------------------------------------------------------------------------------------------
TEST_F(DrawLineTest, DragBecomesAnUpwardLaunchDirection) {
    struct Case {
        rf::Vec2 drag;
        rf::Vec2 diff;  // after the correction
    };
    const Case cases[] = {
        {{0.0f, -2.0f}, {0.0f, 0.3f}},       // straight down fires straight up
        {{-3.0f, -1.0f}, {-3.0f, 0.3f}},     // down and left: a flat shot to the left
        {{2.0f, 0.0f}, {2.0f, 0.3f}},        // horizontal counts as downward
        {{1.0f, 0.0625f}, {1.0f, 0.0625f}},  // just above horizontal: unchanged
        {{-1.5f, 2.0f}, {-1.5f, 2.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drag " << c.drag.x << "," << c.drag.y);
        aim->isFire = false;
        drag({0.0f, 0.0f}, c.drag);
        EXPECT_NEAR(aim->diff.x, c.diff.x, 1e-5f);
        EXPECT_NEAR(aim->diff.y, c.diff.y, 1e-5f);
        const rf::Vec2 dir = aim->getDiffNormalized();
        EXPECT_NEAR(dir.x, c.diff.normalized().x, 1e-5f);
        EXPECT_NEAR(dir.y, c.diff.normalized().y, 1e-5f);
        EXPECT_GT(dir.y, 0.0f);
        release(c.drag);
        EXPECT_TRUE(aim->isFire);
    }
}

TEST_F(DrawLineTest, OnlyADragLongerThanMinDistanceFires) {
    rf::test::LogCapture log;
    struct Case {
        const char* name;
        float length;     // of the last held drag, along x
        float releaseAt;  // x of the release (never read)
        bool fires;
    };
    const Case cases[] = {
        {"exactly MIN_DISTANCE", 0.5f, 0.5f, false},
        {"just over", 0.51f, 0.51f, true},
        {"short drag, far release", 0.3f, 3.0f, false},
        {"long drag, release back at the start", 2.0f, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aim->isFire = !c.fires;  // the release must set or clear it
        log.clear();
        drag({0.0f, 0.0f}, {c.length, 0.0f});
        EXPECT_TRUE(aim->isDownReadyForDrawLine);
        release({c.releaseAt, 0.0f});
        EXPECT_EQ(aim->isFire, c.fires);
        EXPECT_FALSE(aim->isDownReadyForDrawLine);
        EXPECT_FALSE(aim->dragLine->enabled());
        bool minLine = false;
        for (const auto& l : log.lines()) minLine |= l.text.starts_with("MIN_DISTANCE:");
        EXPECT_EQ(minLine, !c.fires);
    }

    // Press and release in the same spot, with no held frame in between.
    aim->isFire = true;
    press({1.0f, 1.0f});
    release({1.0f, 1.0f});
    EXPECT_FALSE(aim->isFire);
    // Press and release within one frame: the drag measures nothing, not a leftover of an old aim.
    aim->isFire = true;
    engine.input().beginFrame();
    engine.input().pointerDown(screenOf({-1.0f, 0.0f}));
    engine.input().pointerUp(screenOf({-1.0f, 0.0f}));
    engine.runFrame(kFrame);
    EXPECT_FALSE(aim->isFire);
    EXPECT_FALSE(aim->isDownReadyForDrawLine);
}

TEST_F(DrawLineTest, PressesOnThePanelsAreIgnoredAndTheirEdgesAccepted) {
    rf::test::LogCapture log;
    struct Case {
        float screenY;
        bool accepted;
    };
    const Case cases[] = {
        {kBottomPanelPx, true}, {kBottomPanelPx - 1.0f, false},
        {kTopPanelPx, true},    {kTopPanelPx + 1.0f, false},
        {1024.0f, true},        {0.0f, false},
        {2048.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenY);
        log.clear();
        pressAtScreen({512.0f, c.screenY});
        EXPECT_EQ(aim->isDownReadyForDrawLine, c.accepted);
        EXPECT_EQ(aim->dragLine->enabled(), c.accepted);
        bool downLine = false;
        for (const auto& l : log.lines()) downLine |= l.text.starts_with("DrawLine.Down:");
        EXPECT_EQ(downLine, c.accepted);
        release({0.0f, 0.0f});
        EXPECT_FALSE(aim->isFire);
    }
}

TEST_F(DrawLineTest, PanelPressNeitherStartsNorCancelsAnAim) {
    drag({0.0f, 0.0f}, {1.0f, 1.0f});
    const rf::Vec3 start = aim->start;
    pressAtScreen({512.0f, kBottomPanelPx - 10.0f});
    EXPECT_TRUE(aim->isDownReadyForDrawLine);
    EXPECT_EQ(aim->start, start);
    EXPECT_EQ(aim->end, rf::Vec3(1.0f, 1.0f, 0.0f));  // that frame's processing ended at the press
    hold({-2.0f, 3.0f});
    release({-2.0f, 3.0f});
    EXPECT_TRUE(aim->isFire);
    EXPECT_NEAR(aim->getDiffNormalized().x, rf::Vec2(-2.0f, 3.0f).normalized().x, 1e-5f);
}

TEST_F(DrawLineTest, LinesFollowThePressTheFingerAndTheFirstContact) {
    press({0.5f, 1.0f});
    ASSERT_TRUE(aim->dragLine);
    EXPECT_TRUE(aim->dragLine->enabled());
    EXPECT_EQ(aim->dragLine->start, rf::Vec3(0.5f, 1.0f, 0.0f));
    EXPECT_EQ(aim->dragLine->end, rf::Vec3(0.5f, 1.0f, 0.0f));
    EXPECT_EQ(aim->ballStart, rf::Vec3(0.0f, -6.0f, -1.0f));
    EXPECT_EQ(ballLine->start, rf::Vec3(0.0f, -6.0f, -1.0f));

    hold({1.5f, 2.0f});  // 45 degrees up and right
    EXPECT_EQ(aim->dragLine->end, rf::Vec3(1.5f, 2.0f, 0.0f));
    ASSERT_TRUE(aim->hitFirst);
    EXPECT_EQ(aim->hitFirst->tag(), "WallRight");
    // The ball's centre stops 0.25 short of x = 4, having risen as far as it went across.
    EXPECT_NEAR(aim->hitFirst->point.x, 4.0f, 1e-3f);
    EXPECT_NEAR(aim->hitFirst->point.y, -2.25f, 1e-3f);
    EXPECT_NEAR(ballLine->end.x, aim->hitFirst->point.x, 1e-6f);
    EXPECT_NEAR(ballLine->end.y, aim->hitFirst->point.y, 1e-6f);
    EXPECT_EQ(ballLine->end.z, 0.0f);

    // The reflection off the right wall heads up and left, to the left wall.
    EXPECT_NEAR(aim->secondDirection.x, -std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(aim->secondDirection.y, std::sqrt(0.5f), 1e-4f);
    ASSERT_TRUE(aim->hitSecond);
    EXPECT_EQ(aim->hitSecond->tag(), "WallLeft");
    // The second cast leaves from the ball's centre at the first contact (3.75, -2.25), as the ball
    // does, so its centre reaches x = -3.75 after rising 7.5.
    EXPECT_NEAR(aim->hitSecond->point.x, -4.0f, 1e-3f);
    EXPECT_NEAR(aim->hitSecond->point.y, 5.25f, 1e-3f);

    release({1.5f, 2.0f});
    EXPECT_FALSE(aim->dragLine->enabled());
}

TEST_F(DrawLineTest, TheCastTurnsWithTheBall) {
    ball->setRotation(90.0f);
    drag({0.0f, 0.0f}, {0.0f, 2.0f});  // straight up, turned a quarter to the left
    EXPECT_NEAR(aim->firstDirection.x, -1.0f, 1e-5f);
    EXPECT_NEAR(aim->firstDirection.y, 0.0f, 1e-5f);
    ASSERT_TRUE(aim->hitFirst);
    EXPECT_EQ(aim->hitFirst->tag(), "WallLeft");
    EXPECT_NEAR(aim->hitFirst->point.y, -6.0f, 1e-3f);
    EXPECT_NEAR(aim->getDiffNormalized().y, 1.0f, 1e-5f);  // the launch direction is not turned
}

TEST_F(DrawLineTest, DotsShowBothStretchesWhileHeldAndGoAfterRelease) {
    drag({0.0f, 0.0f}, {1.5f, 2.0f});
    ASSERT_TRUE(aim->hitFirst && aim->hitSecond);
    // The second stretch runs from the contact point along the reflected path, as far as the ball goes.
    const rf::Vec2 a = aim->ballStart.xy(), b = aim->hitFirst->point,
                   c = b + aim->secondDirection * aim->hitSecond->distance;
    const std::size_t first = std::size_t(std::ceil(rf::distance(a, b) / kDelta));
    const std::size_t second = std::size_t(std::ceil(rf::distance(b, c) / kDelta));
    const auto& p = dotted->positions;
    ASSERT_EQ(p.size(), first + second);
    EXPECT_EQ(p.front(), a);
    EXPECT_EQ(p[first], b);  // the contact point carries the first dot of the second stretch
    for (std::size_t i = 1; i < p.size(); ++i) {
        if (i == first) continue;
        EXPECT_NEAR(rf::distance(p[i - 1], p[i]), kDelta, 1e-4f) << i;
    }
    for (std::size_t i = 0; i < first; ++i)  // on the segment ball -> first contact
        EXPECT_NEAR(rf::cross(b - a, p[i] - a) / rf::distance(a, b), 0.0f, 1e-4f);
    for (std::size_t i = first; i < p.size(); ++i)
        EXPECT_NEAR(rf::cross(c - b, p[i] - b) / rf::distance(b, c), 0.0f, 1e-4f);
    EXPECT_EQ(dotObjects(), int(p.size()));

    // Frame after frame the dots are redrawn, never piling up.
    hold({1.5f, 2.5f});
    hold({1.0f, 2.5f});
    EXPECT_EQ(dotObjects(), int(dotted->positions.size()));

    release({1.0f, 2.5f});
    EXPECT_TRUE(dotted->positions.empty());
    EXPECT_EQ(dotObjects(), 0);
    idle();
    EXPECT_TRUE(dotted->object().children().empty());
}

TEST_F(DrawLineTest, ShortDragShowsTheLinesButNoDots) {
    drag({0.0f, 0.0f}, {0.3f, 0.3f});
    EXPECT_TRUE(aim->dragLine->enabled());
    ASSERT_TRUE(aim->hitFirst);
    EXPECT_NEAR(ballLine->end.x, aim->hitFirst->point.x, 1e-6f);
    EXPECT_TRUE(dotted->positions.empty());
    EXPECT_EQ(dotObjects(), 0);
}

TEST_F(DrawLineTest, AMirrorFirstGivesOneStretchOtherPickUpsTwo) {
    struct Case {
        const char* tag;
        bool secondStretch;
    };
    for (const Case& c : {Case{"FeatureMirror", false}, Case{"FeatureBall", true}, Case{"Target", true}}) {
        SCOPED_TRACE(c.tag);
        rf::SceneObject& target = pickUp(c.tag, {0.0f, -2.0f});
        if (std::string(c.tag) == "Target") target.get<rf::Collider>()->setTrigger(false);  // a solid brick
        aim->hitSecond.reset();
        drag({0.0f, 0.0f}, {0.0f, 2.0f});  // straight up at the pick-up
        ASSERT_TRUE(aim->hitFirst);
        EXPECT_EQ(aim->hitFirst->tag(), c.tag);
        EXPECT_NEAR(aim->hitFirst->point.y, -2.3f, 1e-3f);
        EXPECT_EQ(aim->hitSecond.has_value(), c.secondStretch);
        const std::size_t first =
            std::size_t(std::ceil(rf::distance(aim->ballStart.xy(), aim->hitFirst->point) / kDelta));
        if (c.secondStretch) {
            // Straight back down to the bottom wall.
            EXPECT_EQ(aim->hitSecond->tag(), "WallBottom");
            EXPECT_GT(dotted->positions.size(), first);
        } else {
            EXPECT_EQ(dotted->positions.size(), first);
            for (const rf::Vec2 p : dotted->positions) EXPECT_LT(p.y, aim->hitFirst->point.y);
        }
        release({0.0f, 2.0f});
        target.destroy();
        idle();
    }
}

TEST_F(DrawLineTest, NoAimWhileTheLaunchPointIsDraggedOrTheGameIsNotRunning) {
    rf::test::LogCapture log;  // the bare game manager complains about the missing scene
    auto& mover = engine.create("MoveBall").add<MoveBall>();
    aim->moveBall = &mover;
    mover.isMove = true;
    drag({0.0f, 0.0f}, {1.0f, 2.0f});
    EXPECT_FALSE(aim->isDownReadyForDrawLine);
    EXPECT_FALSE(aim->dragLine->enabled());
    release({1.0f, 2.0f});
    EXPECT_FALSE(aim->isFire);
    mover.isMove = false;

    auto& gm = engine.create("GM").add<StateOnlyGM>();
    ASSERT_EQ(GM::getInstance(), &gm);
    for (const GameState s : {GameState::PAUSE, GameState::GAMEOVER}) {
        gm.state = s;
        drag({0.0f, 0.0f}, {1.0f, 2.0f});
        EXPECT_FALSE(aim->isDownReadyForDrawLine);
        release({1.0f, 2.0f});
        EXPECT_FALSE(aim->isFire);
    }
    gm.state = GameState::RUNNING;
    drag({0.0f, 0.0f}, {1.0f, 2.0f});
    release({1.0f, 2.0f});
    EXPECT_TRUE(aim->isFire);
}

}  // namespace
