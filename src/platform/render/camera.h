#pragma once
// Orthographic 2D camera: converts between world units and the two pixel conventions in use.
//   screen: origin bottom-left, y up (how the game sees the pointer)
//   pixel:  origin top-left, y down (how SDL draws)
#include "platform/core/math.h"

namespace rf {

class Camera2D {
  public:
    Camera2D() = default;
    /// `orthographicSize` is half the visible world height; `viewportPx` the output size in pixels.
    Camera2D(float orthographicSize, Vec2 position, Vec2 viewportPx);

    [[nodiscard]] float orthographicSize() const { return size_; }
    /// Sizes at or below zero are clamped to a tiny positive value so conversions never divide by zero.
    void setOrthographicSize(float size);
    [[nodiscard]] Vec2 position() const { return position_; }
    void setPosition(Vec2 worldCentre) { position_ = worldCentre; }
    [[nodiscard]] Vec2 viewportSize() const { return viewport_; }
    /// Each side is kept at one pixel or more.
    void setViewportSize(Vec2 px);

    /// Viewport width over height.
    [[nodiscard]] float aspect() const { return viewport_.x / viewport_.y; }
    [[nodiscard]] float halfHeight() const { return size_; }
    [[nodiscard]] float halfWidth() const { return size_ * aspect(); }
    [[nodiscard]] float pixelsPerUnit() const { return viewport_.y / (2.0f * size_); }

    [[nodiscard]] Vec2 worldToScreen(Vec2 world) const;
    [[nodiscard]] Vec2 screenToWorld(Vec2 screen) const;
    [[nodiscard]] Vec2 worldToPixel(Vec2 world) const;
    [[nodiscard]] Vec2 pixelToWorld(Vec2 pixel) const;

  private:
    float size_ = 5.0f;
    Vec2 position_{};
    Vec2 viewport_{540.0f, 960.0f};
};

}  // namespace rf
