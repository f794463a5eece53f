// Layered frames on the real game scene: a volley in flight drawn frame after frame with the
// steady board kept as a picture and the balls drawn over it is, every frame, the picture a plain
// call-by-call draw makes beside it, pixel for pixel: while balls fly, bricks lose points and
// break, and the pause window opens over the board. While only the balls move, the picture is
// drawn again in small places, not as a whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/start_scene.h"
#include "platform/render/painter.h"
#include "platform/render/render.h"
#include "platform/render/surface_target.h"
#include "platform/render/text.h"

namespace {

using rowfall::start_test::StartScene;

TEST(LayeredDrawing, EveryFrameOfAVolleyIsThePlainDrawsPicture) {
    StartScene s;
    constexpr int kW = 540, kH = 960;
    s.engine.input().setScreenSize({float(kW), float(kH)});
    const auto text = std::make_unique<rf::TextSystem>();  // in the engine's run, where labels look
    auto* render = s.engine.system<rf::RenderSystem>();
    if (!render) render = &s.engine.addSystem<rf::RenderSystem>();  // before the scene's drawables are made
    s.build();
    s.frames(1);
    for (int i = 0; i < 11; ++i) s.gm().AddNewBall();  // a volley of twelve
    std::vector<rf::Ref<rf::SceneObject>> bricks;
    for (int c = 0; c < s.gm().columnCount(); c += 2)
        for (int r : {4, 6}) bricks.emplace_back(s.placeBrick(r, c, 2));  // lose a point, then break
    // A panel that stayed put since its last draw is copied from its picture, one that moved is
    // drawn directly: a first draw of each frame into a scratch target makes both compared draws
    // find every panel as it was last drawn.
    auto layeredTarget = rf::SurfaceTarget::create(kW, kH), plainTarget = rf::SurfaceTarget::create(kW, kH),
         scratchTarget = rf::SurfaceTarget::create(kW, kH);
    ASSERT_TRUE(layeredTarget && plainTarget && scratchTarget);
    rf::Painter layered(layeredTarget->renderer()), plain(plainTarget->renderer()), scratch(scratchTarget->renderer());
    plain.useLayers(false);

    s.fire({0.3f, 1.0f});
    long flightRedrawn = 0;
    int flightFrames = 0;
    bool paused = false;
    for (int frame = 0; frame < 150; ++frame) {
        SCOPED_TRACE(frame);
        if (frame == 120) {  // the pause window opens over the board, as a player's click opens it
            std::string error;
            const auto at = rf::uiSystem().clickPoint("PauseButton", error);
            ASSERT_TRUE(at.has_value()) << error;
            s.engine.input().pointerDown(*at);
            s.frames(1);
            s.engine.input().pointerUp(*at);
            paused = true;
        }
        s.frames(1);
        render->draw(scratch);
        render->draw(layered);
        render->draw(plain);
        if (frame > 10 && !paused) {
            flightRedrawn += layered.layerPixelsDrawn();
            ++flightFrames;
        }
        const rf::Image a = rf::readPixels(layeredTarget->renderer()), b = rf::readPixels(plainTarget->renderer());
        ASSERT_EQ(a.rgba.size(), b.rgba.size());
        int differing = 0;
        for (std::size_t i = 0; i < a.rgba.size(); ++i)
            if ((a.rgba[i] | 0xFFu) != (b.rgba[i] | 0xFFu)) ++differing;
        ASSERT_EQ(differing, 0) << "pixels that differ from the plain draw";
    }
    EXPECT_LT(std::count_if(bricks.begin(), bricks.end(),
                            [](const rf::Ref<rf::SceneObject>& b) { return b.get() != nullptr; }),
              long(bricks.size()))
        << "no brick broke";
    EXPECT_LT(flightRedrawn / flightFrames, long(kW) * kH / 4) << "the steady picture is drawn again as a whole";
}

}  // namespace
