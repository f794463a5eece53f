#pragma once
// A frame the game draws, as the checks of its texts see it: as shown, and the pictures that tell
// where each text's glyphs are. Drawn into a software target of its own, so any test can take one.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/colour_vision.h"
#include "common/screens_scene.h"
#include "platform/render/painter.h"
#include "platform/render/render.h"
#include "platform/render/surface_target.h"

namespace rowfall::screens_test {

/// A frame as shown, and for the contrast check the pictures that tell where each text's glyphs
/// are: the frame without its texts (what lies behind them), with every text in black, and one
/// frame per group of texts with that group in white and the others in black. Texts whose blocks
/// touch are in different groups, so inside a text's block a pixel that its group's frame turns
/// white belongs to that text's glyphs.
struct Picture {
    rf::Image shown;
    std::vector<rf::DrawnText> texts;
    rf::Image behind;
    rf::Image inBlack;
    std::vector<int> group;  // per text
    std::vector<rf::Image> groupInWhite;
};

inline bool touch(const rf::DrawnText& a, const rf::DrawnText& b) {
    return a.topLeft.x <= b.topLeft.x + b.size.x + 1 && b.topLeft.x <= a.topLeft.x + a.size.x + 1 &&
           a.topLeft.y <= b.topLeft.y + b.size.y + 1 && b.topLeft.y <= a.topLeft.y + a.size.y + 1;
}

inline Picture drawPictures(Screens& s, int width, int height, bool glyphs = false) {
    auto target = rf::SurfaceTarget::create(width, height);
    EXPECT_NE(target, nullptr);
    if (!target) return {};
    rf::Painter painter(target->renderer());
    auto* render = s.engine.system<rf::RenderSystem>();
    Picture p;
    painter.logTexts(&p.texts);
    render->draw(painter);
    p.shown = rf::readPixels(target->renderer());
    if (!glyphs) return p;

    std::vector<rf::DrawnText> again;  // the same texts again, in the same order
    const auto drawAgain = [&](rf::Image& into) {
        again.clear();
        painter.logTexts(&again);
        render->draw(painter);
        into = rf::readPixels(target->renderer());
        EXPECT_EQ(again.size(), p.texts.size()) << "a frame drawn again shows other texts";
    };
    painter.hideTexts(true);
    drawAgain(p.behind);
    painter.hideTexts(false);
    constexpr rf::Color black{0.0f, 0.0f, 0.0f, 1.0f}, white{1.0f, 1.0f, 1.0f, 1.0f};
    painter.inkTexts([&](std::size_t) { return black; });
    drawAgain(p.inBlack);
    int groups = 0;
    for (std::size_t i = 0; i < p.texts.size(); ++i) {
        int g = 0;
        for (bool taken = true; taken; g += taken) {
            taken = false;
            for (std::size_t j = 0; j < i && !taken; ++j) taken = p.group[j] == g && touch(p.texts[i], p.texts[j]);
        }
        p.group.push_back(g);
        groups = std::max(groups, g + 1);
    }
    for (int g = 0; g < groups; ++g) {
        painter.inkTexts([&](std::size_t i) { return i < p.group.size() && p.group[i] == g ? white : black; });
        drawAgain(p.groupInWhite.emplace_back());
    }
    painter.inkTexts({});
    painter.logTexts(nullptr);
    return p;
}

/// A pixel of text `i`'s glyphs: its group's frame turns it white by three quarters of the way
/// or more (a glyph's core, not its soft edge, not under a window's dimmed backdrop or under
/// anything opaque drawn later).
inline bool glyphAt(const Picture& p, std::size_t i, int x, int y) {
    const test::Rgb black = test::rgbOfPixel(p.inBlack.at(x, y));
    const test::Rgb white = test::rgbOfPixel(p.groupInWhite[std::size_t(p.group[i])].at(x, y));
    return std::min({white.r - black.r, white.g - black.g, white.b - black.b}) >= 0.75;
}

}  // namespace rowfall::screens_test
