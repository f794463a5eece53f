/*
 * Places the label afresh each frame from its parent's position: a side is chosen, the offset is
 * added towards it, and x is clamped to the board.
 */
#include "aiming/aim_clearance.h"

#include <algorithm>

#include "aiming/draw_line.h"
#include "foundation/ag.h"

namespace rowfall {

void AimClearance::onAfterFrame() {
    rf::SceneObject* parent = object().parent();
    if (parent == nullptr) return;
    const rf::Vec3 anchor = parent->position();
    const float ballX = ball ? ball->position().x : anchor.x;
    float side = ballX > 0.0f ? -1.0f : 1.0f;  // towards the middle of the board
    // A straight-up aim, with x 0, keeps the side chosen from the ball.
    if (const DrawLine* a = aim.get();
        a && (a->isDownReadyForDrawLine || a->isKeyAiming) && a->firstDirection.x != 0.0f)
        side = a->firstDirection.x > 0.0f ? -1.0f : 1.0f;
    const float edge = AG::Instance().getCameraHalfWidth() - halfWidth;
    const float x = std::clamp(anchor.x + side * offset.x, -edge, edge);
    object().setPosition({x, anchor.y + offset.y, anchor.z});
}

}  // namespace rowfall
