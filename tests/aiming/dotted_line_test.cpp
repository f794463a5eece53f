// DottedLine: dot spacing along a stretch, drawing, and the clearing at every physics step, run
// through the real frame loop.
#include "aiming/dotted_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/platform_test_support.h"
#include "platform/render/render.h"
#include "platform/scene/engine.h"

using namespace rowfall;

namespace {

using rf::test::kFrame;  // two fixed physics steps at the default 1/120

// Each test runs on its own engine and builds its line through `makeLine`. A line keeps two lists
// that change at different times: `positions` holds the computed points, and `dots` holds the
// objects drawn from them. Most tests call the line directly with no frame in between, because a
// frame with a physics step empties both lists.
class DottedLineTest : public ::testing::Test {
  protected:
    // The engine owns the object, so the returned reference is dead once that object is destroyed
    // or its scene is replaced.
    DottedLine::DottedLine& makeLine(float delta = 0.3f, float size = 0.2f) {
        auto& o = engine.create("DottedLine");
        return o.addWith<DottedLine::DottedLine>([&](DottedLine::DottedLine& d) {
            d.Delta = delta;
            d.Size = size;
            d.Dot = rf::SpriteShape::Circle;
        });
    }
    /// A frame with no physics step (zero time passes).
    void frameWithoutStep() { engine.runFrame(0.0f); }
    void frame() { engine.runFrame(kFrame); }
    // Counts the line's children in the scene rather than `dots`, so a dot dropped from the list
    // but left on screen still shows up. Destroyed children are skipped because they stay attached
    // until a frame removes them.
    [[nodiscard]] int liveDots(const DottedLine::DottedLine& d) const {
        int n = 0;
        for (const auto* c : d.object().children())
            if (!c->destroyed() && c->get<rf::SpriteRenderer>()) ++n;
        return n;
    }

    rf::Engine engine;
};

TEST_F(DottedLineTest, StretchGetsADotEveryDeltaFromTheStartAndNoneAtTheEnd) {
    struct Case {
        rf::Vec2 start, end;
        float delta;
        std::vector<rf::Vec2> expected;
    };
    // The last case has length 5 and direction (0.6, 0.8), so Delta 2 moves each dot by (1.2,
    // 1.6). Dots fall at distances 0, 2 and 4, and the next at 6 would be past the end.
    const Case cases[] = {
        {{0, 0}, {1, 0}, 0.3f, {{0, 0}, {0.3f, 0}, {0.6f, 0}, {0.9f, 0}}},
        // exact binary steps: the end itself is reached but never gets a dot
        {{0, 0}, {0, 1}, 0.25f, {{0, 0}, {0, 0.25f}, {0, 0.5f}, {0, 0.75f}}},
        {{2, 1}, {2, -1}, 0.75f, {{2, 1}, {2, 0.25f}, {2, -0.5f}}},
        {{1, 1}, {1.1f, 1}, 0.3f, {{1, 1}}},  // shorter than Delta: just the start
        {{-3, -4}, {0, 0}, 2.0f, {{-3, -4}, {-1.8f, -2.4f}, {-0.6f, -0.8f}}},
    };
    auto& line = makeLine();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.start.x << "," << c.start.y << ")->(" << c.end.x << "," << c.end.y
                                        << ") delta " << c.delta);
        // Stretches append to `positions`, so without this the second case would count 8 points
        // instead of 4.
        line.positions.clear();
        line.Delta = c.delta;
        line.DrawDottedLine(c.start, c.end);
        ASSERT_EQ(line.positions.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(line.positions[i].x, c.expected[i].x, 1e-5f) << i;
            EXPECT_NEAR(line.positions[i].y, c.expected[i].y, 1e-5f) << i;
        }
    }
}

TEST_F(DottedLineTest, LongStretchGetsOneDotPerDeltaStarted) {
    auto& line = makeLine(0.7f);
    const rf::Vec2 start{1, 1}, end{4, 5};  // length 5: 5 / 0.7 = 7.14, so 8 dots
    line.DrawDottedLine(start, end);
    ASSERT_EQ(line.positions.size(), 8u);
    const rf::Vec2 dir = (end - start).normalized();
    for (std::size_t i = 0; i < line.positions.size(); ++i) {
        // The direction is (0.6, 0.8), so the last dot, i = 7, lies 4.9 along the stretch at
        // (3.94, 4.92).
        const rf::Vec2 expected = start + dir * (0.7f * float(i));
        EXPECT_NEAR(line.positions[i].x, expected.x, 1e-4f);
        EXPECT_NEAR(line.positions[i].y, expected.y, 1e-4f);
    }
}

TEST_F(DottedLineTest, EqualPointsAddNothingAndBadDeltaNeverLoops) {
    rf::test::LogCapture log;
    auto& line = makeLine();
    line.DrawDottedLine({1, 2}, {1, 2});
    line.DrawDottedLine2({1, 2}, {1, 2});
    EXPECT_TRUE(line.positions.empty());

    // NaN needs its own case because every ordered comparison with it is false, so a plain `Delta
    // <= 0` test would let it through.
    for (const float bad : {0.0f, -0.3f, std::nanf("")}) {
        line.Delta = bad;
        line.DrawDottedLine({0, 0}, {5, 0});
        line.DrawDottedLine2({0, 0}, {5, 0});
        EXPECT_TRUE(line.positions.empty());
    }
    EXPECT_TRUE(log.any(rf::log::Level::Error));

    line.Delta = 1e-6f;  // legal, but far too many dots for a 5-unit stretch
    line.DrawDottedLine({0, 0}, {5, 0});
    // Uncapped, this stretch would need about five million dots. `positions` was empty before the
    // call, so its size is exactly the cap.
    EXPECT_EQ(line.positions.size(), DottedLine::DottedLine::kMaxDotsPerStretch);
}

TEST_F(DottedLineTest, SecondStretchAppendsWithoutDestroyingTheShownDots) {
    auto& line = makeLine(0.5f);
    line.DrawDottedLine({0, 0}, {1, 0});
    line.Render();
    ASSERT_EQ(line.dots.size(), 2u);
    // A Ref can be held past the object's removal: it then tests false, which the end of this test
    // relies on.
    const rf::Ref<rf::SceneObject> firstDot = line.dots.front();

    line.DrawDottedLine2({1, 0}, {1, 1});
    EXPECT_EQ(line.positions.size(), 4u);
    // The second stretch only adds points. They get dots at the next Render, so two dots stand
    // beside four points here.
    EXPECT_EQ(line.dots.size(), 2u);
    EXPECT_FALSE(firstDot->destroyed());

    // The first-stretch call destroys what is shown but keeps (and appends to) the points.
    line.DrawDottedLine({5, 5}, {5, 6});
    EXPECT_TRUE(line.dots.empty());
    EXPECT_TRUE(firstDot->destroyed());
    EXPECT_EQ(line.positions.size(), 6u);
    // Destruction only marks the dot. The object goes away when a frame runs, even one in which no
    // time passes.
    frameWithoutStep();
    EXPECT_FALSE(firstDot);
}

TEST_F(DottedLineTest, DotsAreScaledChildrenShowingTheDotAtTheirPoints) {
    auto& line = makeLine(0.5f, 0.15f);
    line.Dot = rf::SpriteShape::Star;
    // The line's object is moved off the origin so that world and local positions differ. Points
    // are world coordinates, and a dot placed relative to its parent would be off by (3, -2).
    line.object().setPosition({3, -2, 0});
    line.DrawDottedLine({0, 0}, {0, 1});
    line.Render();
    ASSERT_EQ(line.dots.size(), 2u);
    for (std::size_t i = 0; i < line.dots.size(); ++i) {
        rf::SceneObject& dot = *line.dots[i];
        EXPECT_EQ(dot.parent(), &line.object());
        EXPECT_EQ(dot.position(), rf::Vec3(line.positions[i].x, line.positions[i].y, 0.0f));
        EXPECT_EQ(dot.localScale(), rf::Vec3(0.15f, 0.15f, 0.15f));
        const auto* sprite = dot.get<rf::SpriteRenderer>();
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->sprite, rf::SpriteId(rf::SpriteShape::Star));
    }
}

TEST_F(DottedLineTest, DotsLastUntilTheNextPhysicsStep) {
    auto& line = makeLine(0.5f);
    frame();  // the first-frame hook has run, so the physics-step hook is live
    line.DrawDottedLine({0, 0}, {1, 0});
    line.Render();
    line.TriggerRender();  // no step in between: two dots at every point
    // Render draws every stored point again without removing earlier dots, so two calls on two
    // points give four.
    EXPECT_EQ(line.dots.size(), 4u);
    frameWithoutStep();
    EXPECT_EQ(liveDots(line), 4);
    EXPECT_EQ(line.positions.size(), 2u);

    // Without a step the old points are drawn again beside the new ones.
    line.DrawDottedLine({0, 1}, {0.4f, 1});
    line.Render();
    // The 0.4 stretch is shorter than Delta and adds one point to the two kept. The call also
    // destroyed the four shown dots, so Render leaves three.
    EXPECT_EQ(line.positions.size(), 3u);
    EXPECT_EQ(line.dots.size(), 3u);

    frame();
    EXPECT_TRUE(line.positions.empty());
    EXPECT_TRUE(line.dots.empty());
    EXPECT_EQ(liveDots(line), 0);
    EXPECT_TRUE(line.object().children().empty());
}

TEST_F(DottedLineTest, InstanceFindsTheActiveOneAndFindsAgainAfterItIsGone) {
    EXPECT_EQ(DottedLine::DottedLine::Instance(), nullptr);  // never creates one
    auto& first = makeLine();
    EXPECT_EQ(DottedLine::DottedLine::Instance(), &first);

    first.object().destroy();
    // Runs the removal, so that a pointer remembered from the earlier lookup would now be stale.
    frame();
    auto& second = makeLine();
    EXPECT_EQ(DottedLine::DottedLine::Instance(), &second);

    engine.registerScene("Other", [](rf::Engine&) {});
    // The empty scene replaces the current one together with `second`, and the lookup must notice
    // this without a frame in between.
    engine.loadSceneNow("Other");
    EXPECT_EQ(DottedLine::DottedLine::Instance(), nullptr);
    auto& third = makeLine();
    third.object().setActive(false);
    EXPECT_EQ(DottedLine::DottedLine::Instance(), nullptr);  // inactive ones are not found
    third.object().setActive(true);
    EXPECT_EQ(DottedLine::DottedLine::Instance(), &third);
}

}  // namespace
