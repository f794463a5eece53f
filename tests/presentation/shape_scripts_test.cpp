// CircleRenderer and MeshTriangle: the points and the mesh they set up when created, and what they
// draw on the headless target.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "common/platform_test_support.h"
#include "platform/log/log.h"
#include "platform/render/painter.h"
#include "platform/render/render.h"
#include "platform/render/surface_target.h"
#include "platform/scene/engine.h"
#include "presentation/circle_renderer.h"
#include "presentation/mesh_triangle.h"

using namespace rowfall;

namespace {

/// Draws one drawable on a 200x200 black target through a camera showing world [-5, 5] on both axes.
class DrawnShape {
  public:
    DrawnShape() : target_(rf::SurfaceTarget::create(200, 200)) {}
    [[nodiscard]] bool ready() const { return target_ != nullptr; }
    void draw(rf::Drawable& d) {
        rf::Painter painter(target_->renderer());
        painter.clear({0, 0, 0, 1});
        const rf::DrawContext ctx{painter, rf::Camera2D(5.0f, {}, {200.0f, 200.0f}), {200.0f, 200.0f}};
        d.draw(ctx);
        image_ = rf::readPixels(target_->renderer());
    }
    /// Brightness (red channel) at a world point.
    [[nodiscard]] int at(rf::Vec2 world) const {
        const int x = int((world.x + 5.0f) * 20.0f), y = int((5.0f - world.y) * 20.0f);
        return int((image_.at(x, y) >> 24) & 0xFFu);
    }

  private:
    std::unique_ptr<rf::SurfaceTarget> target_;
    rf::Image image_;
};

class ShapeScriptsTest : public ::testing::Test {
  protected:
    CircleRenderer& circle(int segments, float xr, float yr) {
        auto& o = engine.create("Circle");
        return o.addWith<CircleRenderer>([&](CircleRenderer& c) {
            c.segments = segments;
            c.xradius = xr;
            c.yradius = yr;
        });
    }
    rf::Engine engine;
};

TEST_F(ShapeScriptsTest, CircleTracesTheRightHalfOfTheEllipseInLocalPoints) {
    struct Case {
        int segments;
        float xr, yr;
    };
    const Case cases[] = {{2, 2.0f, 1.0f}, {3, 1.0f, 1.0f}, {12, 0.5f, 3.0f}, {1, 2.0f, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segments);
        CircleRenderer& cr = circle(c.segments, c.xr, c.yr);
        ASSERT_TRUE(cr.line);
        EXPECT_FALSE(cr.line->useWorldSpace);
        ASSERT_EQ(cr.line->positionCount(), c.segments + 1);
        const auto& p = cr.line->points;
        // From the top, through the right-hand extreme, to the bottom.
        EXPECT_NEAR(p.front().x, 0.0f, 1e-5f);
        EXPECT_NEAR(p.front().y, c.yr, 1e-5f);
        EXPECT_NEAR(p.back().x, 0.0f, 1e-5f);
        EXPECT_NEAR(p.back().y, -c.yr, 1e-5f);
        for (std::size_t i = 0; i < p.size(); ++i) {
            const float a = float(i) * 3.14159265f / float(c.segments);
            EXPECT_NEAR(p[i].x, std::sin(a) * c.xr, 1e-5f) << i;
            EXPECT_NEAR(p[i].y, std::cos(a) * c.yr, 1e-5f) << i;
            EXPECT_EQ(p[i].z, 0.0f);
            EXPECT_GE(p[i].x, -1e-5f);
        }
    }
    // The worked example: 2 segments, radii 2 and 1.
    const auto& p = circle(2, 2.0f, 1.0f).line->points;
    EXPECT_NEAR(p[1].x, 2.0f, 1e-5f);
    EXPECT_NEAR(p[1].y, 0.0f, 1e-5f);
}

TEST_F(ShapeScriptsTest, CircleWithNoPointsSetsNothingAndUsesTheSceneLine) {
    for (const int segments : {-1, -5}) {
        EXPECT_EQ(circle(segments, 1.0f, 1.0f).line->positionCount(), 0);
    }
    // A line the scene already put on the object is the one used.
    auto& o = engine.create("WithLine");
    auto& own = o.add<PathLine>();
    own.color = {1, 0, 0, 1};
    auto& cr = o.addWith<CircleRenderer>([](CircleRenderer& c) { c.segments = 4; });
    EXPECT_EQ(cr.line.get(), &own);
    EXPECT_EQ(o.getAll<PathLine>().size(), 1u);
    EXPECT_EQ(own.positionCount(), 5);
}

TEST_F(ShapeScriptsTest, ReduceMakesTheWidthConstantAndLogs) {
    rf::test::LogCapture log;
    CircleRenderer& cr = circle(8, 1.0f, 1.0f);
    cr.line->widthCurve = {{0.0f, 0.2f}, {0.5f, 3.0f}, {1.0f, 0.1f}};
    EXPECT_NEAR(cr.line->widthAt(0.25f), 1.6f * cr.line->widthMultiplier, 1e-5f);
    cr.Reduce();
    for (const float t : {0.0f, 0.3f, 0.5f, 1.0f}) EXPECT_FLOAT_EQ(cr.line->widthAt(t), cr.line->widthMultiplier);
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back().text, "dd");
}

TEST_F(ShapeScriptsTest, CircleLineIsDrawnWhereTheObjectIs) {
    DrawnShape shot;
    if (!shot.ready()) GTEST_SKIP() << "no headless renderer";
    CircleRenderer& cr = circle(32, 2.0f, 3.0f);
    cr.object().setPosition({-1.0f, 0.5f, 0.0f});
    cr.line->widthMultiplier = 0.3f;
    cr.line->color = {1, 1, 1, 1};
    shot.draw(*cr.line);
    // On the arc (object position + the local point), not at its centre or on the left half.
    EXPECT_GT(shot.at({1.0f, 0.5f}), 200);                                                         // (2, 0)
    EXPECT_GT(shot.at({-1.0f + 2.0f * std::sin(0.7854f), 0.5f + 3.0f * std::cos(0.7854f)}), 200);  // 45°
    EXPECT_LT(shot.at({-1.0f, 0.5f}), 20);
    EXPECT_LT(shot.at({-3.0f, 0.5f}), 20);
}

TEST_F(ShapeScriptsTest, MeshTriangleSetsOneDownwardTriangle) {
    auto& o = engine.create("Triangle");
    auto& holder = o.add<MeshHolder>();
    holder.mesh.vertices = {{9, 9, 9}, {8, 8, 8}, {7, 7, 7}, {6, 6, 6}};  // stale content is cleared
    holder.mesh.triangles = {0, 1, 2, 1, 2, 3};
    o.add<MeshTriangle>();
    ASSERT_EQ(o.getAll<MeshHolder>().size(), 1u);
    const TriangleMesh& m = holder.mesh;
    const std::vector<rf::Vec3> vertices{{-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.0f, -0.5f, 0.0f}};
    const std::vector<rf::Vec2> uv{{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    EXPECT_EQ(m.vertices, vertices);
    EXPECT_EQ(m.uv, uv);
    EXPECT_EQ(m.triangles, (std::vector<int>{0, 1, 2}));

    // On an object without one, a holder is added.
    auto& bare = engine.create("Bare");
    bare.add<MeshTriangle>();
    ASSERT_NE(bare.get<MeshHolder>(), nullptr);
    EXPECT_EQ(bare.get<MeshHolder>()->mesh.vertices, vertices);
}

TEST_F(ShapeScriptsTest, MeshTrianglePointsDownOnScreen) {
    DrawnShape shot;
    if (!shot.ready()) GTEST_SKIP() << "no headless renderer";
    auto& o = engine.create("Triangle");
    o.setPosition({1.0f, 1.0f, 0.0f});
    o.setLocalScale({4.0f, 4.0f, 1.0f});
    o.add<MeshTriangle>();
    auto& holder = *o.get<MeshHolder>();
    holder.color = {1, 1, 1, 1};
    shot.draw(holder);
    EXPECT_GT(shot.at({1.0f, 1.0f}), 200);   // centre
    EXPECT_GT(shot.at({-0.7f, 2.8f}), 200);  // near the top-left corner
    EXPECT_GT(shot.at({2.7f, 2.8f}), 200);   // near the top-right corner
    EXPECT_GT(shot.at({1.0f, -0.8f}), 200);  // near the bottom tip
    EXPECT_LT(shot.at({-0.7f, -0.8f}), 20);  // the bottom corners of its box stay empty
    EXPECT_LT(shot.at({2.7f, -0.8f}), 20);

    holder.mesh.triangles = {0, 1, 7};  // an index out of range draws nothing, without a crash
    shot.draw(holder);
    EXPECT_LT(shot.at({1.0f, 1.0f}), 20);
}

}  // namespace
