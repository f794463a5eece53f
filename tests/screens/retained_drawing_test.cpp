// Retained frames on the real home screen: drawn frame after frame into one target that keeps its
// pixels, drawing again only where the frame's drawing changed, every frame is the frame a full
// draw makes beside it, pixel for pixel; through its slow animations, a window opening over it
// and closing again. While it idles, far less than the screen is drawn again a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "common/screens_scene.h"
#include "platform/render/painter.h"
#include "platform/render/render.h"
#include "platform/render/surface_target.h"
#include "platform/render/text.h"

namespace {

TEST(RetainedDrawing, EveryFrameOfTheHomeScreenIsTheFullDrawsPicture) {
    rowfall::screens_test::Screens s;
    const rf::TextSystem text;  // in the engine's run, where the labels look for it
    constexpr int kW = 540, kH = 960;
    // A panel that stayed put since its last draw is copied from its picture, one that moved is
    // drawn directly (the same to the eye, not to the bit): a first draw of each frame into a
    // scratch target makes both compared draws find every panel as it was last drawn.
    constexpr int kTolerance = 0;
    s.engine.input().setScreenSize({float(kW), float(kH)});
    s.open("Launcher");
    auto* render = s.engine.system<rf::RenderSystem>();
    if (!render) render = &s.engine.addSystem<rf::RenderSystem>();
    auto keptTarget = rf::SurfaceTarget::create(kW, kH), fullTarget = rf::SurfaceTarget::create(kW, kH),
         scratchTarget = rf::SurfaceTarget::create(kW, kH);
    ASSERT_TRUE(keptTarget && fullTarget && scratchTarget);
    rf::Painter kept(keptTarget->renderer()), full(fullTarget->renderer()), scratch(scratchTarget->renderer());

    long idleRedrawn = 0, mostWithWindow = 0;
    int idleFrames = 0;
    for (int frame = 0; frame < 120; ++frame) {
        SCOPED_TRACE(frame);
        if (frame == 50) s.click("HelpButton");   // a window opens over the screen
        if (frame == 90) s.key(rf::Key::Escape);  // and closes again
        s.frames(1);
        render->draw(scratch);
        kept.beginRetainedFrame();
        render->draw(kept);
        kept.endRetainedFrame();
        render->draw(full);
        if (frame > 0 && frame < 50) {
            idleRedrawn += kept.retainedPixelsDrawn();
            ++idleFrames;
        }
        if (frame > 50 && frame < 90) mostWithWindow = std::max(mostWithWindow, kept.retainedPixelsDrawn());
        const rf::Image a = rf::readPixels(keptTarget->renderer()), b = rf::readPixels(fullTarget->renderer());
        ASSERT_EQ(a.w, b.w);
        ASSERT_EQ(a.h, b.h);
        int differing = 0;
        for (std::size_t i = 0; i < a.rgba.size(); ++i)
            for (int shift = 8; shift < 32; shift += 8)
                if (std::abs(int((a.rgba[i] >> shift) & 0xFFu) - int((b.rgba[i] >> shift) & 0xFFu)) > kTolerance) {
                    ++differing;
                    break;
                }
        ASSERT_EQ(differing, 0) << "pixels that differ from the full draw";
    }
    EXPECT_GT(mostWithWindow, long(kW) * kH / 2) << "the window did not open over the screen";
    EXPECT_LT(idleRedrawn / idleFrames, long(kW) * kH / 4) << "the idle screen draws a quarter of itself again a frame";
}

}  // namespace
