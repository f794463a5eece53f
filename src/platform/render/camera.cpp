/*
 * Maps points between world, screen and pixel space, with the camera position at the viewport
 * centre and one scale for both axes; the pixel conversions go through the screen ones and flip y.
 */
#include "platform/render/camera.h"

namespace rf {

namespace {
constexpr float kMinSize = 1e-4f;
}

// Goes through the setters so that their lower limits apply here too.
Camera2D::Camera2D(float orthographicSize, Vec2 position, Vec2 viewportPx) : position_(position) {
    setOrthographicSize(orthographicSize);
    setViewportSize(viewportPx);
}

void Camera2D::setOrthographicSize(float size) {
    // NaN fails the comparison and lands on the minimum as well.
    size_ = size > kMinSize ? size : kMinSize;
}

void Camera2D::setViewportSize(Vec2 px) { viewport_ = {px.x >= 1.0f ? px.x : 1.0f, px.y >= 1.0f ? px.y : 1.0f}; }

// With size 5 and a 540 by 960 viewport, a unit is 96 pixels: world (1, 2) seen from the origin
// gives (366, 672), or y = 288 in worldToPixel.
Vec2 Camera2D::worldToScreen(Vec2 world) const {
    const float ppu = pixelsPerUnit();
    return {(world.x - position_.x) * ppu + viewport_.x * 0.5f, (world.y - position_.y) * ppu + viewport_.y * 0.5f};
}

Vec2 Camera2D::screenToWorld(Vec2 screen) const {
    const float upp = 1.0f / pixelsPerUnit();
    return {(screen.x - viewport_.x * 0.5f) * upp + position_.x, (screen.y - viewport_.y * 0.5f) * upp + position_.y};
}

Vec2 Camera2D::worldToPixel(Vec2 world) const {
    const Vec2 s = worldToScreen(world);
    return {s.x, viewport_.y - s.y};
}

Vec2 Camera2D::pixelToWorld(Vec2 pixel) const { return screenToWorld({pixel.x, viewport_.y - pixel.y}); }

}  // namespace rf
