// A brick's number as the board draws it: it grows with the player's text size as the labels do,
// and at any count (four digits and more) every pixel of it stays on its brick, whatever the
// brick's shape: a number too long for its brick shrinks instead.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/every_screen.h"
#include "common/glyph_pictures.h"
#include "common/scene_helpers.h"
#include "common/screens_scene.h"
#include "platform/render/render.h"
#include "platform/render/text.h"
#include "platform/ui/ui.h"
#include "round/target.h"

namespace rowfall::screens_test {
namespace {

constexpr int kBoardWidth = 540;
constexpr int kBoardHeight = 960;
constexpr const char* kShapes[] = {AG::Hazards::Square,    AG::Features::Circular, AG::Hazards::Triangle,
                                   AG::Hazards::LTriangle, AG::Hazards::RTriangle, AG::Hazards::LTTriangle,
                                   AG::Hazards::RTTriangle};
constexpr int kShort = 8;
constexpr int kLong = 8888;  // the widest digits, four of them
constexpr int kNumberRow = 6;

struct Board {
    std::unique_ptr<Drawn> s;
    Picture pic;
};

Board drawBoard(bool largeText) {
    Board b{std::make_unique<Drawn>(), {}};
    Drawn& s = *b.s;
    s.engine.addSystem<rf::RenderSystem>();
    s.text = std::make_unique<rf::TextSystem>();  // in the engine's run, which binds its own
    EXPECT_TRUE(s.text->available()) << "no font: nothing would be measured";
    s.engine.input().setScreenSize({float(kBoardWidth), float(kBoardHeight)});
    AG::Instance().settings.largeText = largeText;  // the scene's launcher puts it to work
    s.open(AG::Scenes::Start);
    s.frames(5);
    auto& game = dynamic_cast<NormalGM&>(*s.gm());
    test::clearBoard(game);
    s.frames(1);
    for (int i = 0; i < int(std::size(kShapes)); ++i) {
        test::placeBrick(game, kNumberRow, i, kShort, kShapes[i]);
        test::placeBrick(game, kNumberRow + 1, i, kLong, kShapes[i]);
    }
    s.frames(120);  // new bricks grow in
    b.pic = drawPictures(s, kBoardWidth, kBoardHeight, true);
    return b;
}

/// The drawn text of the number on `brick`: the one whose block holds the number's anchor.
int textOf(const Picture& p, const rf::SceneObject& brick) {
    const rf::SceneObject* counter = brick.findChild("Counter");
    if (!counter) return -1;
    const rf::Vec2 at = rf::Camera::main()->worldToScreen(counter->position());
    const rf::Vec2 px{at.x, float(kBoardHeight) - at.y};
    const std::string want = brick.get<Target>() ? std::to_string(brick.get<Target>()->score) : "";
    for (std::size_t i = 0; i < p.texts.size(); ++i) {
        const rf::DrawnText& t = p.texts[i];
        if (t.text == want && px.x >= t.topLeft.x && px.x <= t.topLeft.x + t.size.x && px.y >= t.topLeft.y &&
            px.y <= t.topLeft.y + t.size.y)
            return int(i);
    }
    return -1;
}

/// Glyph pixels of text `i` that are not on the brick: where the picture behind is not the brick's
/// colour.
int pixelsOffTheBrick(const Picture& p, std::size_t i, rf::Color fill) {
    const rf::DrawnText& t = p.texts[i];
    const test::Rgb want = test::rgbOf(fill);
    int off = 0;
    for (int y = std::max(0, int(t.topLeft.y)); y < std::min(p.behind.h, int(t.topLeft.y + t.size.y + 1)); ++y)
        for (int x = std::max(0, int(t.topLeft.x)); x < std::min(p.behind.w, int(t.topLeft.x + t.size.x + 1)); ++x) {
            if (!glyphAt(p, i, x, y)) continue;
            const test::Rgb bg = test::rgbOfPixel(p.behind.at(x, y));
            if (std::abs(bg.r - want.r) + std::abs(bg.g - want.g) + std::abs(bg.b - want.b) > 0.06) ++off;
        }
    return off;
}

TEST(BrickNumbers, GrowWithTheTextSizeAndStayOnTheirBricksAtAnyCount) {
    std::ostringstream faults;
    std::vector<float> shortPx[2];
    for (const bool large : {false, true}) {
        Board b = drawBoard(large);
        auto& game = dynamic_cast<NormalGM&>(*b.s->gm());
        for (int row : {kNumberRow, kNumberRow + 1})
            for (int i = 0; i < int(std::size(kShapes)); ++i) {
                const rf::SceneObject* brick = game.objectAt(row, i);
                ASSERT_NE(brick, nullptr);
                const std::string where = std::string(kShapes[i]) + (row == kNumberRow ? " short" : " long") +
                                          (large ? ", large text" : ", normal text");
                const int t = textOf(b.pic, *brick);
                if (t < 0) {
                    faults << where << ": its number is not drawn\n";
                    continue;
                }
                if (const int off = pixelsOffTheBrick(b.pic, std::size_t(t), brick->get<Target>()->shownColor()))
                    faults << where << ": " << off << " pixels of \"" << b.pic.texts[std::size_t(t)].text
                           << "\" leave the brick\n";
                if (row == kNumberRow) shortPx[large].push_back(b.pic.texts[std::size_t(t)].sizePx);
            }
        b.s.reset();
    }
    EXPECT_EQ(faults.str(), "");
    ASSERT_EQ(shortPx[0].size(), std::size(kShapes));
    ASSERT_EQ(shortPx[1].size(), std::size(kShapes));
    for (std::size_t i = 0; i < std::size(kShapes); ++i)
        EXPECT_NEAR(shortPx[1][i], shortPx[0][i] * rf::UiSystem::kLargeText, 1.0f) << kShapes[i];
}

}  // namespace
}  // namespace rowfall::screens_test
