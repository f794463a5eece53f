#include "presentation/camera_fixer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

#include "foundation/ag.h"
#include "platform/log/log.h"
#include "platform/render/render.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui_rect.h"
#include "round/gm.h"

namespace rowfall {

namespace {

// Corner order of rf::UiRect::worldCorners().
constexpr int kBottomLeft = 0;
constexpr int kTopLeft = 1;

/// Moves one coordinate of an object's world position, keeping the others.
void setX(rf::SceneObject& o, float x) {
    rf::Vec3 p = o.position();
    p.x = x;
    o.setPosition(p);
}
void setY(rf::SceneObject& o, float y) {
    rf::Vec3 p = o.position();
    p.y = y;
    o.setPosition(p);
}

}  // namespace

void CameraFixer::onCreate() { fit(); }

void CameraFixer::fit() {
    AG& ag = AG::Instance();
    // 1.
    halfWidth = ag.getCameraHalfWidth();

    // 2. The visible half width becomes exactly halfWidth.
    rf::Camera* camera = rf::Camera::main();
    if (camera == nullptr) {
        rf::log::error("CameraFixer: no main camera; the board is not fitted");
        return;
    }
    const rf::Vec2 screen = rf::input().screenSize();
    if (!(screen.x > 0.0f) || !(screen.y > 0.0f)) {
        rf::log::error("CameraFixer: screen size {}x{} cannot be fitted", screen.x, screen.y);
        return;
    }
    // A window wider than a phone would crop the board's top rows if its width were filled.
    const float aspect = std::min(screen.x / screen.y, kFitAspect);
    camera->orthographicSize = halfWidth / aspect;
    fittedScreen_ = screen;

    // 3-6. The bottom wall on the bottom panel's top edge, the ball resting just above it.
    if (bottomPanel) {
        const std::array<rf::Vec2, 4> corners = bottomPanel->worldCorners();
        const rf::Vec2 topLeft = corners[kTopLeft];
        const rf::Vec3 p = camera->screenToWorld(topLeft);
        ag.bottomPanelHeightInScreenCoordinate = topLeft.y;
        if (WallBottomTransform)
            setY(*WallBottomTransform, p.y);
        else
            rf::log::error("CameraFixer: WallBottomTransform is not set");
    } else {
        rf::log::error("CameraFixer: bottomPanel is not set");
    }
    if (ballTransform && WallBottomTransform) {
        setY(*ballTransform, WallBottomTransform->position().y + 0.4f);
        if (GM* gm = rf::findFirst<GM>())
            gm->setDefaultBallPositionY(ballTransform->position().y);
        else
            rf::log::error("CameraFixer: no game manager to take defaultBallPositionY");
    } else if (!ballTransform) {
        rf::log::error("CameraFixer: ballTransform is not set");
    }

    // 7-8. The ceiling on the top panel's bottom edge.
    if (topPanel) {
        const std::array<rf::Vec2, 4> corners = topPanel->worldCorners();
        const rf::Vec2 bottomLeft = corners[kBottomLeft];
        const rf::Vec3 q = camera->screenToWorld(bottomLeft);
        ag.topPanelHeightInScreenCoordinate = bottomLeft.y;
        if (WallTopTransform)
            setY(*WallTopTransform, q.y);
        else
            rf::log::error("CameraFixer: WallTopTransform is not set");
    } else {
        rf::log::error("CameraFixer: topPanel is not set");
    }

    // 9. Side walls half a unit outside the board edges.
    const float w = halfWidth + 0.5f;
    if (WallLeftTransform) setX(*WallLeftTransform, -w);
    if (WallRightTransform) setX(*WallRightTransform, w);

    // 10-11. Grid origin at the centre of the first column, on a half-unit row line below the wall.
    if (TargetSpawnTransform) {
        setX(*TargetSpawnTransform, 1.0f - w);
        if (WallBottomTransform) setY(*TargetSpawnTransform, std::trunc(WallBottomTransform->position().y) - 0.5f);
        if (dangerZoneTransform) setY(*dangerZoneTransform, TargetSpawnTransform->position().y + 1.0f);
    } else {
        rf::log::error("CameraFixer: TargetSpawnTransform is not set");
    }
}

void CameraFixer::onFrame() {
    const rf::Vec2 screen = rf::input().screenSize();
    if (screen == fittedScreen_ || !(screen.x > 0.0f) || !(screen.y > 0.0f)) return;
    refitCamera();
}

void CameraFixer::refitCamera() {
    rf::Camera* camera = rf::Camera::main();
    if (!camera || !bottomPanel || !topPanel || !WallBottomTransform || !WallTopTransform) return;
    const rf::Vec2 screen = rf::input().screenSize();
    fittedScreen_ = screen;
    AG& ag = AG::Instance();
    const float bandBottom = bottomPanel->worldCorners()[kTopLeft].y;
    const float bandTop = topPanel->worldCorners()[kBottomLeft].y;
    ag.bottomPanelHeightInScreenCoordinate = bandBottom;
    ag.topPanelHeightInScreenCoordinate = bandTop;
    const float fieldBottom = WallBottomTransform->position().y;
    const float fieldTop = WallTopTransform->position().y;
    const float fieldHeight = fieldTop - fieldBottom;
    if (!(fieldHeight > 0.0f) || !(bandTop > bandBottom)) {
        rf::log::warn("CameraFixer: no room between the panels at {}x{}", screen.x, screen.y);
        return;
    }
    // Pixels per unit: the field's height fills the band, unless the board's width would not fit.
    const float ppu = std::min((bandTop - bandBottom) / fieldHeight, screen.x / (2.0f * halfWidth));
    camera->orthographicSize = screen.y * 0.5f / ppu;
    // The field's middle on the band's middle.
    const float y = (fieldBottom + fieldTop) * 0.5f - ((bandBottom + bandTop) * 0.5f - screen.y * 0.5f) / ppu;
    const rf::Vec3 p = camera->object().position();
    camera->object().setPosition({p.x, y, p.z});
    rf::log::info("CameraFixer: refitted to {}x{}, orthographic size {:.3f}", screen.x, screen.y,
                  camera->orthographicSize);
}

void CameraFixer::report(rf::StateReport& r) const {
    r.object["halfWidth"] = halfWidth;
    const AG& ag = AG::Instance();
    r.object["bottomPanelHeightInScreenCoordinate"] = ag.bottomPanelHeightInScreenCoordinate;
    r.object["topPanelHeightInScreenCoordinate"] = ag.topPanelHeightInScreenCoordinate;
    // Where the board shows, so outside tools can check the fit: the screen rectangles (left,
    // bottom, right, top in pixels, origin bottom-left) of the bottom-left cell and of the top-right
    // cell of the row new bricks enter on.
    const rf::Camera* camera = rf::Camera::main();
    if (camera && TargetSpawnTransform) {
        const bool daily = AG::GameMode() == AG::GAME_MODE::DAILY_CHALLANGE_MODE;
        const int topRow =
            (daily ? AG::CONF::DailyChallenge::TARGET_PLACE_START_INDEX : AG::CONF::Normal::TARGET_PLACE_START_INDEX) +
            1;
        const int lastColumn = ag.getColumnCount() - 1;
        const rf::Vec3 origin = TargetSpawnTransform->position();
        const auto cellRect = [&](int row, int column) {
            const rf::Vec3 c{origin.x + float(column), origin.y + float(row), 0.0f};
            const rf::Vec2 lo = camera->worldToScreen({c.x - 0.5f, c.y - 0.5f, 0.0f});
            const rf::Vec2 hi = camera->worldToScreen({c.x + 0.5f, c.y + 0.5f, 0.0f});
            return nlohmann::json{lo.x, lo.y, hi.x, hi.y};
        };
        r.object["cellScreenRectBottomLeft"] = cellRect(0, 0);
        r.object["cellScreenRectTopRight"] = cellRect(topRow, lastColumn);
        const rf::Vec2 screen = rf::input().screenSize();
        r.object["screen"] = {screen.x, screen.y};
    }
}

}  // namespace rowfall
