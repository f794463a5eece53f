#pragma once
// Shared by the drawing tests: pixels unpacked from an image, and a painter on a 200x200 headless
// target cleared to black.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/render/painter.h"
#include "platform/render/sprites.h"
#include "platform/render/surface_target.h"

namespace rf::test {

struct Rgba {
    int r, g, b, a;
};
inline Rgba unpack(std::uint32_t p) {
    return {int(p >> 24), int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}
inline Rgba pixel(const rf::Image& img, int x, int y) { return unpack(img.at(x, y)); }
inline int brightness(Rgba c) { return std::max({c.r, c.g, c.b}); }

class PainterTest : public testing::Test {
  protected:
    void SetUp() override {
        target_ = rf::SurfaceTarget::create(200, 200);
        ASSERT_NE(target_, nullptr);
        painter_ = std::make_unique<rf::Painter>(target_->renderer());
        painter_->clear(kBackground);
    }
    rf::Image read() const { return rf::readPixels(target_->renderer()); }

    static constexpr Color kBackground{0.0f, 0.0f, 0.0f, 1.0f};
    std::unique_ptr<rf::SurfaceTarget> target_;
    std::unique_ptr<rf::Painter> painter_;
};

}  // namespace rf::test
