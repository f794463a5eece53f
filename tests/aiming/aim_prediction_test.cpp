// The dotted line is the path: aims on the real game scene, each fired for real, where the ball's
// first contact (as the physics world reports it to the ball) is where the first dotted stretch
// ends, and the ball leaves that contact along the second stretch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "aiming/dotted_line.h"
#include "aiming/draw_line.h"
#include "common/screens_scene.h"
#include "content/color_theme.h"
#include "foundation/board_records.h"
#include "platform/physics/physics.h"

using namespace rowfall;

namespace {

using screens_test::Screens;

/// Rides on every ball and keeps the first collision the physics world reports to it.
class FirstContact : public rf::Script<FirstContact> {
  public:
    bool seen = false;
    rf::Vec2 point{};
    std::string tag;
    rf::Vec2 velocityAfter{};

    void onCollisionBegin(const rf::Contact& c) override {
        if (seen) return;
        seen = true;
        point = c.point;
        tag = std::string(c.otherTag);
        // Reports come after the step that found them, so the velocity is already the reflected one.
        if (const rf::BallBody* body = object().get<rf::BallBody>()) velocityAfter = body->velocity();
    }
};

struct Aim {
    const char* what;
    rf::Vec2 to;  // where the drag from (270, 650) ends, window pixels, origin top-left
};

constexpr rf::Vec2 kPress{270.0f, 650.0f};
constexpr float kScreenH = 960.0f;

rf::Vec2 engineY(rf::Vec2 p) { return {p.x, kScreenH - p.y}; }

class AimPrediction : public ::testing::Test {
  protected:
    void SetUp() override {
        s.engine.input().setScreenSize({540.0f, kScreenH});
        s.open(AG::Scenes::Start);
        ASSERT_NE(s.gm(), nullptr);
        s.frames(10);
        ASSERT_EQ(s.gm()->state, GameState::RUNNING);
        setBoard();  // nothing on it to begin with
        drawLine = s.engine.findFirst<DrawLine>();
        ASSERT_NE(drawLine, nullptr);
    }

    /// Bricks that no single ball can break, so the board stays as built.
    void fillRows(int fromRow, int toRow) {
        GM& gm = *s.gm();
        for (int r = fromRow; r <= toRow; ++r) {
            gm.rowTargetCount = 0;
            const rf::Color colour = My::ColorTheme::Instance()->GetRandomDifferentColor();
            for (int c = 0; c < gm.columnCount(); ++c) {
                // One row of round bricks, so not every normal is straight down.
                CellData cell;
                cell.entity = AG::Entity::Target;
                cell.type = r == fromRow + 1 ? AG::Features::Circular : AG::Hazards::Square;
                cell.score = 99;
                cell.row = r;
                cell.column = c;
                gm.initiateOneCell(&cell, colour);
            }
        }
        s.frames(2);
    }

    void watchBalls() {
        for (rf::SceneObject* o : s.engine.allObjects())
            if (o->get<Ball>() && !o->get<FirstContact>()) o->add<FirstContact>();
    }

    /// Holds the drag, checks the prediction against the dots, fires, and checks it against the flight.
    void aimAndFire(const Aim& aim) {
        SCOPED_TRACE(aim.what);
        watchBalls();
        rf::Input& in = s.engine.input();
        in.beginFrame();
        in.pointerDown(engineY(kPress));
        s.engine.runFrame(screens_test::kDt);
        in.beginFrame();
        in.pointerMove(engineY(aim.to));
        s.engine.runFrame(screens_test::kDt);

        ASSERT_TRUE(drawLine->hitFirst.has_value());
        const rf::Vec2 predictedHit = drawLine->hitFirst->point;
        const std::string predictedTag = drawLine->hitFirst->tag();
        ASSERT_TRUE(drawLine->hitSecond.has_value());
        const rf::Vec2 predictedBounce = drawLine->secondDirection;

        // The dots: the first stretch runs from the ball towards the hit, the second starts on it.
        const DottedLine::DottedLine* dotted = DottedLine::DottedLine::Instance();
        ASSERT_NE(dotted, nullptr);
        const std::vector<rf::Vec2>& dots = dotted->positions;
        std::size_t second = dots.size();
        for (std::size_t i = 1; i < dots.size(); ++i)
            if (rf::distance(dots[i], predictedHit) < 1e-4f) second = i;
        ASSERT_LT(second, dots.size()) << "no stretch starts at the first hit";
        ASSERT_GE(second, 1u);
        EXPECT_LE(rf::distance(dots[second - 1], predictedHit), dotted->Delta + 1e-3f);
        const rf::Vec2 firstWay = (predictedHit - dots[0]).normalized();
        EXPECT_NEAR(rf::dot((dots[second - 1] - dots[0]).normalized(), firstWay), 1.0f, 1e-4f);
        if (second + 1 < dots.size()) {
            const rf::Vec2 secondWay = (dots[second + 1] - dots[second]).normalized();
            EXPECT_NEAR(secondWay.x, predictedBounce.x, 1e-3f);
            EXPECT_NEAR(secondWay.y, predictedBounce.y, 1e-3f);
        }

        in.beginFrame();
        in.pointerUp(engineY(aim.to));
        s.engine.runFrame(screens_test::kDt);

        FirstContact* hit = nullptr;
        for (int frame = 0; frame < 600 && hit == nullptr; ++frame) {
            s.frames(1);
            for (rf::SceneObject* o : s.engine.allObjects())
                if (FirstContact* f = o->get<FirstContact>(); f && f->seen) hit = f;
        }
        ASSERT_NE(hit, nullptr) << "the ball touched nothing";
        EXPECT_EQ(hit->tag, predictedTag);
        EXPECT_LE(rf::distance(hit->point, predictedHit), 0.05f)
            << "flew to (" << hit->point.x << ", " << hit->point.y << "), predicted (" << predictedHit.x << ", "
            << predictedHit.y << ")";
        const rf::Vec2 flown = hit->velocityAfter.normalized();
        EXPECT_NEAR(flown.x, predictedBounce.x, 0.01f);
        EXPECT_NEAR(flown.y, predictedBounce.y, 0.01f);

        // Back to aiming, on the same board, for the next row of the table.
        bool over = false;
        for (int frame = 0; frame < 3600 && !over; ++frame) {
            s.frames(1);
            over = s.gm()->isCurrentRoundFinished && drawLine->object().activeInHierarchy();
        }
        ASSERT_TRUE(over) << "the round did not end";
        s.frames(90);  // the board's slide
        for (rf::SceneObject* o : s.engine.allObjects())
            if (FirstContact* f = o->get<FirstContact>()) f->seen = false;
        setBoard();
    }

    /// Empties the board, then fills the rows the test asked for (the round's new row goes too).
    void setBoard() {
        GM& gm = *s.gm();
        for (int r = 0; r < gm.rowCount(); ++r)
            for (int c = 0; c < gm.columnCount(); ++c)
                if (rf::SceneObject* o = gm.objectAt(r, c)) o->destroy();
        gm.levelTargetCount = 0;
        gm.levelTotalTargetScore = 0;
        s.frames(2);
        if (fullFrom >= 0) fillRows(fullFrom, fullTo);
    }
    int fullFrom = -1;
    int fullTo = -1;

    Screens s;
    DrawLine* drawLine = nullptr;
};

// Ends of the drag from (270, 650): the ball flies from the launch point along the drag.
const Aim kAims[] = {
    {"straight up to the ceiling", {270.0f, 300.0f}},
    {"steep left", {230.0f, 300.0f}},
    {"steep right", {330.0f, 320.0f}},
    {"to the left wall", {60.0f, 420.0f}},
    {"to the right wall", {500.0f, 470.0f}},
    {"flat left", {20.0f, 600.0f}},
    {"flat right", {530.0f, 610.0f}},
};

TEST_F(AimPrediction, OnAClearBoardTheBallGoesWhereTheDotsSay) {
    for (const Aim& aim : kAims) aimAndFire(aim);
}

TEST_F(AimPrediction, OnAFullBoardTheBallGoesWhereTheDotsSay) {
    fullFrom = 4;
    fullTo = 8;
    setBoard();
    for (const Aim& aim : kAims) aimAndFire(aim);
}

}  // namespace

namespace {

// The ball counter's label stands beside the launch point on the side the aim is not heading, so
// the dotted path never runs through it; the ball counter object itself stays where the game puts it.
TEST_F(AimPrediction, TheBallCounterStandsClearOfTheAim) {
    rf::SceneObject* label = s.engine.findByName("BallCounterLabel");
    ASSERT_NE(label, nullptr);
    rf::SceneObject* ball = drawLine->ballTransform.get();
    ASSERT_NE(ball, nullptr);
    rf::Input& in = s.engine.input();
    for (const float toX : {60.0f, 480.0f, 250.0f, 300.0f}) {
        SCOPED_TRACE(toX);
        in.beginFrame();
        in.pointerDown(engineY(kPress));
        s.engine.runFrame(screens_test::kDt);
        in.beginFrame();
        in.pointerMove(engineY({toX, 560.0f}));
        s.engine.runFrame(screens_test::kDt);
        const float aimSide = drawLine->firstDirection.x;
        const float labelSide = label->position().x - ball->position().x;
        EXPECT_LT(aimSide * labelSide, 0.0f) << "the label is on the aim's side";
        // No dot comes near the label's box (about 0.7 wide, 0.3 high).
        for (const rf::Vec2 dot : DottedLine::DottedLine::Instance()->positions)
            EXPECT_FALSE(std::fabs(dot.x - label->position().x) < 0.4f && std::fabs(dot.y - label->position().y) < 0.2f)
                << "a dot at (" << dot.x << ", " << dot.y << ")";
        in.beginFrame();
        in.pointerMove(engineY(kPress));  // back to a drag too short to fire
        s.engine.runFrame(screens_test::kDt);
        in.beginFrame();
        in.pointerUp(engineY(kPress));
        s.engine.runFrame(screens_test::kDt);
        ASSERT_FALSE(drawLine->isFire);
    }
}

}  // namespace
