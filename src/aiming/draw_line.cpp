#include "aiming/draw_line.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "aiming/dotted_line.h"
#include "foundation/ag.h"
#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"
#include "round/ball.h"
#include "round/gm.h"

namespace rowfall {

namespace {

// The drag line's look when the scene gives none: a thin soft-white stroke above the board.
constexpr rf::Color kDragLineColor{1.0f, 1.0f, 1.0f, 0.55f};
constexpr float kDragLineWidth = 0.06f;
constexpr int kDragLineSortingOrder = 40;

nlohmann::json toJson(rf::Vec3 v) { return {v.x, v.y, v.z}; }
nlohmann::json toJson(rf::Vec2 v) { return {v.x, v.y}; }

}  // namespace

rf::Vec2 DrawLine::getDiffNormalized() const { return diff.normalized(); }

std::optional<rf::Vec2> DrawLine::takeFireRequest() {
    if (!isFire) return std::nullopt;
    isFire = false;
    return getDiffNormalized();
}

rf::Vec3 DrawLine::cameraWorldPoint(rf::Vec2 screen) {
    const rf::Camera* camera = rf::Camera::main();
    rf::Vec3 world = camera ? camera->screenToWorld(screen) : rf::Vec3{screen.x, screen.y, 0.0f};
    world.z = 0.0f;
    return world;
}

float DrawLine::castRadius() const {
    const rf::SceneObject* ball = ballTransform.get();
    const rf::BallBody* body = ball ? ball->get<rf::BallBody>() : nullptr;
    if (body == nullptr) return kCastRadius;
    return body->radius() * std::abs(ball->worldScale().x);
}

void DrawLine::onCreate() {
    rf::LineRenderer* line = object().get<rf::LineRenderer>();
    if (line == nullptr) {
        line = &object().add<rf::LineRenderer>();
        line->color = kDragLineColor;
        line->startWidth = kDragLineWidth;
        line->endWidth = kDragLineWidth;
        line->sortingOrder = kDragLineSortingOrder;
    }
    line->useWorldSpace = true;
    line->setEnabled(false);
    dragLine = line;
}

void DrawLine::onFrame() {
    // 1. The launch point is being dragged, or the game is paused or over.
    if (moveBall && moveBall->isMove) return;
    if (const GM* gm = GM::getInstance(); gm != nullptr && gm->state != GameState::RUNNING) return;

    const rf::Input& in = rf::input();
    const rf::Vec2 screen = in.pointerPosition();
    if (!isDownReadyForDrawLine && !in.pointerPressed() && keyboard(in)) return;

    // 2. Touch-down: only inside the band between the two panels (either border counts as inside).
    if (in.pointerPressed()) {
        const AG& ag = AG::Instance();
        if (screen.y < ag.bottomPanelHeightInScreenCoordinate || screen.y > ag.topPanelHeightInScreenCoordinate) return;
        isDownReadyForDrawLine = true;
        isKeyAiming = false;  // the pointer takes over
        rf::log::debug("DrawLine.Down:({:.1f}, {:.1f})", screen.x, screen.y);
        start = cameraWorldPoint(screen);
        // A release in this very frame then measures a drag of zero, not one left from an old aim.
        end = start;
        if (dragLine) {
            dragLine->setEnabled(true);
            dragLine->setPositions(start, start);
        }
        if (ballTransform) {
            ballStart = ballTransform->position();
            ballStart.z = -1.0f;
        }
        if (ballLine) ballLine->start = ballStart;
    }

    // 3. No aim in progress.
    if (!isDownReadyForDrawLine) return;

    // 4. Release: the last held position decides; the release position itself is not read.
    if (in.pointerReleased()) {
        const float d = rf::distance(start.xy(), end.xy());
        if (d > MIN_DISTANCE) {
            isFire = true;
        } else {
            isFire = false;
            rf::log::debug("MIN_DISTANCE:{}", d);
        }
        isDownReadyForDrawLine = false;
        if (dragLine) dragLine->setEnabled(false);
    }

    // 5. Held (the press frame included, the release frame not).
    if (in.pointerHeld()) {
        end = cameraWorldPoint(screen);
        if (dragLine) dragLine->end = end;
        aimWhileHeld();
    }
}

void DrawLine::aimWhileHeld() {
    // A flat or downward drag (or none) still shoots upward: only its sideways part is kept.
    diff = end.xy() - start.xy();
    if (diff.normalized().y <= 0.0f) diff.y = 0.3f;
    predict(rf::distance(start.xy(), end.xy()) > MIN_DISTANCE);
}

bool DrawLine::keyboard(const rf::Input& in) {
    // The arrows or the d-pad turn (faster the longer they are held), the stick turns as far as it
    // is pushed, the triggers turn slowly for the last degree or two.
    const bool left = in.keyHeld(rf::Key::Left) || in.keyPressed(rf::Key::Left) ||
                      in.padHeld(rf::PadButton::DpadLeft) || in.padPressed(rf::PadButton::DpadLeft);
    const bool right = in.keyHeld(rf::Key::Right) || in.keyPressed(rf::Key::Right) ||
                       in.padHeld(rf::PadButton::DpadRight) || in.padPressed(rf::PadButton::DpadRight);
    const float stick = in.stick().x;
    const float fine = in.leftTrigger() - in.rightTrigger();
    const bool fire = in.keyPressed(rf::Key::Up) || in.keyPressed(rf::Key::Enter) || in.actionPressed(rf::Action::Fire);
    const bool turning = left != right || stick != 0.0f || fine != 0.0f;
    if (!turning && !fire && !isKeyAiming) return false;
    // The keys belong to a window while one is open (its own Enter, Space and Escape).
    if (rf::uiSystem().topWindow() != nullptr) return false;

    if (turning) {
        if (!isKeyAiming) {
            // Turning starts from the last aim, so a drag can be fine-tuned with the keys.
            const rf::Vec2 d = diff.normalized();
            keyAimAngle = std::atan2(d.y, d.x) * 180.0f / 3.14159265f;
            isKeyAiming = true;
            keyHeldSeconds_ = 0.0f;
        }
        const float dt = rf::time().delta();
        const float sensitivity = in.aimSensitivity();
        if (left != right) {
            const float speed = keyHeldSeconds_ >= kKeyRampSeconds ? kKeyTurnFastSpeed : kKeyTurnSpeed;
            keyHeldSeconds_ += dt;
            keyAimAngle += (left ? 1.0f : -1.0f) * speed * sensitivity * dt;
        } else {
            keyHeldSeconds_ = 0.0f;
        }
        keyAimAngle -= stick * kKeyTurnFastSpeed * sensitivity * dt;
        keyAimAngle += fine * kFineTurnSpeed * sensitivity * dt;
    } else {
        keyHeldSeconds_ = 0.0f;
    }
    keyAimAngle = std::clamp(keyAimAngle, kKeyMinElevation, 180.0f - kKeyMinElevation);
    if (isKeyAiming) {
        const float a = keyAimAngle * 3.14159265f / 180.0f;
        diff = {std::cos(a), std::sin(a)};
        if (ballTransform) {
            ballStart = ballTransform->position();
            ballStart.z = -1.0f;
        }
        if (ballLine) ballLine->start = ballStart;
        predict(true);
    }
    if (fire) {
        // Along the keyboard aim, or the last aim when there was none: the same request a release makes.
        isFire = true;
        isKeyAiming = false;
        rf::log::debug("DrawLine: fired from the keyboard at {:.1f} degrees",
                       std::atan2(diff.y, diff.x) * 180.0f / 3.14159265f);
    }
    return true;
}

void DrawLine::predict(bool dots) {
    if (!ballTransform) {
        rf::log::error("DrawLine: no ball to aim from");
        return;
    }
    const rf::Vec2 origin = ballTransform->position().xy();
    firstDirection = rf::rotated(diff.normalized(), ballTransform->rotation());
    const float radius = castRadius();
    hitFirst =
        rf::physics().circleCast(origin, radius, firstDirection, rf::PhysicsWorld::kUnlimited, kCastIgnoreLayers);
    hitSecond.reset();
    if (!hitFirst) {
        // Walls enclose a proper board; with nothing to hit there is nothing to predict.
        if (ballLine) ballLine->end = rf::Vec3{origin, 0.0f};
        return;
    }
    if (ballLine) ballLine->end = rf::Vec3{hitFirst->point, 0.0f};

    if (!dots) return;
    DottedLine::DottedLine* dotted = DottedLine::DottedLine::Instance();
    if (dotted == nullptr) return;
    dotted->DrawDottedLine(ballStart.xy(), hitFirst->point);
    // A mirror splits the ball there, so the path beyond it is not a single reflection.
    if (!hitFirst->object().compareTag("FeatureMirror")) {
        secondDirection = rf::reflect(diff.normalized(), hitFirst->normal);
        // The ball leaves the contact with its centre where the first cast's circle stopped, so the
        // second cast starts there too (from the surface point it would start inside the surface it
        // leaves); the dots run from the contact point parallel to that path, as far as it goes.
        hitSecond = rf::physics().circleCast(hitFirst->centre, radius, secondDirection, rf::PhysicsWorld::kUnlimited,
                                             kCastIgnoreLayers);
        if (hitSecond)
            dotted->DrawDottedLine2(hitFirst->point, hitFirst->point + secondDirection * hitSecond->distance);
    }
    dotted->Render();
}

void DrawLine::report(rf::StateReport& r) const {
    r.object["isFire"] = isFire;
    r.object["isDownReadyForDrawLine"] = isDownReadyForDrawLine;
    r.object["isKeyAiming"] = isKeyAiming;
    r.object["keyAimAngle"] = keyAimAngle;
    r.object["start"] = toJson(start);
    r.object["end"] = toJson(end);
    r.object["diff"] = toJson(diff);
    r.object["firstDirection"] = toJson(firstDirection);
    r.object["secondDirection"] = toJson(secondDirection);
    // Points only: the colliders touched may be gone by now.
    if (hitFirst) r.object["hitFirst"] = toJson(hitFirst->point);
    if (hitSecond) r.object["hitSecond"] = toJson(hitSecond->point);
}

}  // namespace rowfall
