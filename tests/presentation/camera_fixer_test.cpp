// CameraFixer: the board fitted to the screen between the two panels, for both game modes, done at
// creation with real UI rectangles for the panels.
#include "presentation/camera_fixer.h"

#include <gtest/gtest.h>

#include <string>

#include "common/platform_test_support.h"
#include "common/stub_gm.h"
#include "foundation/ag.h"
#include "platform/render/render.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui_rect.h"
#include "round/gm.h"

using namespace rowfall;

namespace {

/// A game manager that only takes the launch height: the fitting reads nothing else of it.
using LaunchHeightGM = rowfall::test::StubGM;

/// A game scene's pieces, placed anywhere: the fitting must move them.
struct FitScene {
    explicit FitScene(rf::Vec2 screen, float bottomPanelUnits, float topPanelUnits, bool withGm = true) {
        engine.input().setScreenSize(screen);
        if (withGm) gm = &engine.create("Launcher").add<LaunchHeightGM>();
        camera = &engine.create("Main Camera").add<rf::Camera>();
        auto& canvas = engine.create("Canvas");
        canvas.add<rf::UiCanvas>();
        bottomPanel = rf::createUiObject(canvas, "BottomPanel",
                                         rf::UiRect::horizontalBand(0.0f, bottomPanelUnits * 0.5f, bottomPanelUnits))
                          .get<rf::UiRect>();
        topPanel = rf::createUiObject(canvas, "TopPanel",
                                      rf::UiRect::horizontalBand(1.0f, -topPanelUnits * 0.5f, topPanelUnits))
                       .get<rf::UiRect>();
        wallBottom = &at("WallBottom", {0.25f, -9.0f, 0.5f});
        wallTop = &at("WallTop", {0.1f, 9.0f, 0.2f});
        wallLeft = &at("WallLeft", {-9.0f, 1.5f, 0.3f});
        wallRight = &at("WallRight", {9.0f, -1.25f, 0.0f});
        spawn = &at("TargetSpawn", {0.0f, 0.0f, 0.75f});
        ball = &at("Ball", {0.7f, -9.0f, -0.2f});
        danger = &at("DangerZone", {0.6f, 0.0f, 0.1f});
    }
    FitScene(const FitScene&) = delete;
    FitScene& operator=(const FitScene&) = delete;

    rf::SceneObject& at(const char* name, rf::Vec3 p) {
        auto& o = engine.create(name);
        o.setPosition(p);
        return o;
    }
    CameraFixer& fit() {
        return engine.create("CameraFixer").addWith<CameraFixer>([&](CameraFixer& f) {
            f.bottomPanel = bottomPanel;
            f.topPanel = topPanel;
            f.WallBottomTransform = wallBottom;
            f.WallTopTransform = wallTop;
            f.WallLeftTransform = wallLeft;
            f.WallRightTransform = wallRight;
            f.TargetSpawnTransform = spawn;
            f.ballTransform = ball;
            f.dangerZoneTransform = danger;
        });
    }

    rf::Engine engine;
    GM* gm = nullptr;
    rf::Camera* camera = nullptr;
    rf::UiRect* bottomPanel = nullptr;
    rf::UiRect* topPanel = nullptr;
    rf::SceneObject *wallBottom, *wallTop, *wallLeft, *wallRight, *spawn, *ball, *danger;
};

class CameraFixerTest : public ::testing::Test {
  protected:
    rf::test::TempDataFolder data;
};

TEST_F(CameraFixerTest, FitsTheBoardBetweenThePanels) {
    rf::test::LogCapture log;  // the bare game manager complains about the missing scene
    struct Case {
        const char* name;
        AG::GAME_MODE mode;
        rf::Vec2 screen;
        float bottomUnits, topUnits;  // panel heights in canvas units
        // expected
        float size, wall, originX;
        float bottomPx, topPx;
        float wallBottomY, ceilingY, originY;
    };
    const Case cases[] = {
        // 1080x1920: 135 px per unit in the normal mode, 108 in the daily challenge
        {"normal",
         AG::GAME_MODE::NORMAL_MODE,
         {1080, 1920},
         109.5f,
         200.0f,
         7.1111f,
         4.5f,
         -3.5f,
         109.5f,
         1720.0f,
         -6.3f,
         5.6296f,
         -6.5f},
        {"daily",
         AG::GAME_MODE::DAILY_CHALLANGE_MODE,
         {1080, 1920},
         279.6f,
         200.0f,
         8.8889f,
         5.5f,
         -4.5f,
         279.6f,
         1720.0f,
         -6.3f,
         7.0370f,
         -6.5f},
        // a smaller screen of the same shape: canvas scale 2/3, 90 px per unit
        {"small screen",
         AG::GAME_MODE::NORMAL_MODE,
         {720, 1280},
         180.0f,
         150.0f,
         7.1111f,
         4.5f,
         -3.5f,
         120.0f,
         1180.0f,
         -5.7778f,
         6.0f,
         -5.5f},
        // truncation goes toward zero on both sides of it
        {"wall above centre",
         AG::GAME_MODE::NORMAL_MODE,
         {1080, 1920},
         1864.5f,
         10.0f,
         7.1111f,
         4.5f,
         -3.5f,
         1864.5f,
         1910.0f,
         6.7f,
         7.0370f,
         5.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FitScene s(c.screen, c.bottomUnits, c.topUnits);
        AG::GameMode() = c.mode;             // the scene's own run
        const CameraFixer& fixer = s.fit();  // all done at creation: no frame has run

        EXPECT_FLOAT_EQ(fixer.halfWidth, c.wall - 0.5f);
        EXPECT_NEAR(s.camera->orthographicSize, c.size, 1e-4f);
        EXPECT_NEAR(s.camera->view().halfWidth(), c.wall - 0.5f, 1e-4f);
        const AG& ag = AG::Instance();
        EXPECT_NEAR(ag.bottomPanelHeightInScreenCoordinate, c.bottomPx, 1e-3f);
        EXPECT_NEAR(ag.topPanelHeightInScreenCoordinate, c.topPx, 1e-3f);

        EXPECT_NEAR(s.wallBottom->position().y, c.wallBottomY, 1e-4f);
        EXPECT_NEAR(s.ball->position().y, c.wallBottomY + 0.4f, 1e-4f);
        EXPECT_FLOAT_EQ(s.gm->getDefaultBallPositionY(), s.ball->position().y);
        EXPECT_NEAR(s.wallTop->position().y, c.ceilingY, 1e-4f);
        EXPECT_FLOAT_EQ(s.wallLeft->position().x, -c.wall);
        EXPECT_FLOAT_EQ(s.wallRight->position().x, c.wall);
        EXPECT_FLOAT_EQ(s.spawn->position().x, c.originX);
        EXPECT_FLOAT_EQ(s.spawn->position().y, c.originY);
        EXPECT_FLOAT_EQ(s.danger->position().y, c.originY + 1.0f);

        // What the steps keep stays as the scene set it.
        EXPECT_EQ(s.wallBottom->position().x, 0.25f);
        EXPECT_EQ(s.wallBottom->position().z, 0.5f);
        EXPECT_EQ(s.ball->position().x, 0.7f);
        EXPECT_EQ(s.ball->position().z, -0.2f);
        EXPECT_EQ(s.wallTop->position().x, 0.1f);
        EXPECT_EQ(s.wallLeft->position().y, 1.5f);
        EXPECT_EQ(s.wallLeft->position().z, 0.3f);
        EXPECT_EQ(s.wallRight->position().y, -1.25f);
        EXPECT_EQ(s.spawn->position().z, 0.75f);
        EXPECT_EQ(s.danger->position().x, 0.6f);
        EXPECT_EQ(s.danger->position().z, 0.1f);

        // The panel edges become the border of the aim's band on screen.
        EXPECT_NEAR(s.camera->worldToScreen(s.wallBottom->position()).y, ag.bottomPanelHeightInScreenCoordinate, 0.01f);
        EXPECT_NEAR(s.camera->worldToScreen(s.wallTop->position()).y, ag.topPanelHeightInScreenCoordinate, 0.01f);
    }
}

TEST_F(CameraFixerTest, MissingPiecesAreLoggedAndTheRestIsStillFitted) {
    rf::test::LogCapture log;
    {
        FitScene s({1080, 1920}, 109.5f, 200.0f, /*withGm=*/false);
        s.fit();
        EXPECT_NEAR(s.ball->position().y, -5.9f, 1e-4f);
        EXPECT_TRUE(log.any(rf::log::Level::Error));
    }
    {
        log.clear();
        FitScene s({1080, 1920}, 109.5f, 200.0f);
        s.engine.create("Other").addWith<CameraFixer>([&](CameraFixer& f) {
            f.WallLeftTransform = s.wallLeft;
            f.WallRightTransform = s.wallRight;
        });
        EXPECT_TRUE(log.any(rf::log::Level::Error));
        EXPECT_FLOAT_EQ(s.wallLeft->position().x, -4.5f);
        EXPECT_FLOAT_EQ(s.wallRight->position().x, 4.5f);
        EXPECT_EQ(s.wallBottom->position().y, -9.0f);  // untouched without the panel
    }
    {
        log.clear();
        rf::Engine engine;  // no camera at all
        auto& wall = engine.create("WallLeft");
        engine.create("CameraFixer").addWith<CameraFixer>([&](CameraFixer& f) { f.WallLeftTransform = &wall; });
        EXPECT_TRUE(log.any(rf::log::Level::Error));
    }
}

}  // namespace
