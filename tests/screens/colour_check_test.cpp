// The colour checks, as numbers over pictures the game draws: on a rendered board in the
// colour-blind-safe palette (with and without high contrast), the bricks of neighbouring counter
// ranges stay apart by a CIEDE2000 difference of kMinBrickDifference or more under protanopia,
// deuteranopia and tritanopia (Machado et al. 2009, severity 1.0) as well as normal vision; and
// every text of every screen, window and help page, and every brick number, stands out from what
// lies behind it by WCAG's contrast ratio of kMinTextContrast or more, in every palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/colour_vision.h"
#include "common/every_screen.h"
#include "common/glyph_pictures.h"
#include "common/scene_helpers.h"
#include "common/screens_scene.h"
#include "content/brick_look.h"
#include "content/color_theme.h"
#include "foundation/engine_extensions.h"
#include "platform/render/render.h"
#include "platform/render/surface_target.h"
#include "platform/render/text.h"
#include "round/target.h"
#include "screens/settings_window.h"

namespace rowfall::screens_test {
namespace {

using test::contrastRatio;
using test::Rgb;

constexpr int kWidth = 540;
constexpr int kHeight = 960;
/// Bricks of neighbouring counter ranges differ by at least this much (CIEDE2000) for every vision.
constexpr double kMinBrickDifference = 20.0;
/// Every text, whatever its size, against what is behind it.
constexpr double kMinTextContrast = 4.5;

struct Look {
    const char* name;
    bool colourBlind;
    bool highContrast;
};
constexpr Look kLooks[] = {{"standard", false, false},
                           {"standard, high contrast", false, true},
                           {"colour-blind", true, false},
                           {"colour-blind, high contrast", true, true}};

class ColourCheck : public ::testing::Test {
  protected:
    std::unique_ptr<Drawn> bringUp(const char* scene, const Look& look) {
        auto s = std::make_unique<Drawn>();
        s->engine.addSystem<rf::RenderSystem>();
        s->text = std::make_unique<rf::TextSystem>();  // in the engine's run, which binds its own
        EXPECT_TRUE(s->text->available()) << "no font: nothing would be measured";
        s->engine.input().setScreenSize({float(kWidth), float(kHeight)});
        AG::Instance().pref.StarCount = 100;
        AG::Instance().settings.colourBlind = look.colourBlind;  // the scene's launcher puts them to work
        AG::Instance().settings.highContrast = look.highContrast;
        s->open(scene);
        s->frames(5);
        return s;
    }

    /// Two rows in the middle of the board (clear of the danger band and the aim hint) hold the
    /// lowest and the highest counter of every colour-blind range, side by side, so each range has
    /// both its neighbours beside it.
    static constexpr int kRow = 6;
    static NormalGM& game(Screens& s) { return dynamic_cast<NormalGM&>(*s.gm()); }

    static std::vector<std::vector<int>> fillBoard(Screens& s) {
        test::clearBoard(game(s));
        s.frames(1);
        std::vector<std::vector<int>> counters(2);
        for (std::size_t i = 0; i < kColourBlindRanges.size(); ++i) {
            const int low = kColourBlindRanges[i].from;
            const int high = i + 1 < kColourBlindRanges.size() ? kColourBlindRanges[i + 1].from - 1 : 999;
            counters[0].push_back(low);
            counters[1].push_back(high);
            test::placeBrick(game(s), kRow, int(i), low, AG::Hazards::Square);
            test::placeBrick(game(s), kRow + 1, int(i), high, AG::Hazards::Square);
        }
        s.frames(120);  // new bricks grow in
        return counters;
    }

    /// One brick of every colour of the theme, its counters running over every colour-blind
    /// range's lowest and highest and on to four digits.
    static void fillBoardWithEveryColour(Screens& s) {
        test::clearBoard(game(s));
        s.frames(1);
        std::vector<int> counters;
        for (std::size_t i = 0; i < kColourBlindRanges.size(); ++i) {
            counters.push_back(kColourBlindRanges[i].from);
            counters.push_back(i + 1 < kColourBlindRanges.size() ? kColourBlindRanges[i + 1].from - 1 : 999);
        }
        for (const int n : {1000, 2500, 4444, 8888, 9999}) counters.push_back(n);
        const std::vector<rf::Color>& colours = My::ColorTheme::Instance()->GetMaterialColorGroup();
        const int columns = game(s).columnCount();
        for (std::size_t i = 0; i < colours.size(); ++i) {
            const int row = kRow - 1 + int(i) / columns, column = int(i) % columns;
            rf::SceneObject* brick =
                test::placeBrick(game(s), row, column, counters[i % counters.size()], AG::Hazards::Square);
            ASSERT_NE(brick, nullptr);
            Target* t = brick->get<Target>();
            ASSERT_NE(t, nullptr);
            t->color = colours[i];
            t->SetMaterialColor();
        }
        s.frames(120);
    }
};

/// The lowest contrast of text `i` against what lies behind its glyphs: at each pixel of them, the
/// text's colour, laid over the picture behind with its alpha, against that picture. Above 21 when
/// no pixel of it shows.
double worstContrast(const Picture& p, std::size_t i) {
    const rf::DrawnText& t = p.texts[i];
    double worst = 1e9;
    const int x0 = std::max(0, int(t.topLeft.x)), y0 = std::max(0, int(t.topLeft.y));
    const int x1 = std::min(p.behind.w, int(t.topLeft.x + t.size.x + 1));
    const int y1 = std::min(p.behind.h, int(t.topLeft.y + t.size.y + 1));
    const Rgb ink = test::rgbOf(t.color);
    const double a = t.color.a;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (!glyphAt(p, i, x, y)) continue;
            const Rgb bg = test::rgbOfPixel(p.behind.at(x, y));
            const Rgb fg{a * ink.r + (1 - a) * bg.r, a * ink.g + (1 - a) * bg.g, a * ink.b + (1 - a) * bg.b};
            worst = std::min(worst, contrastRatio(fg, bg));
        }
    return worst;
}

/// The brick's drawn colour: the mean of a small patch in its corner, clear of its number.
Rgb sampleBrick(const rf::Image& img, const rf::SceneObject& brick) {
    const rf::Vec3 p = brick.position();
    const rf::Vec2 at = rf::Camera::main()->worldToScreen({p.x + 0.3f, p.y + 0.3f, 0.0f});
    const int cx = int(at.x), cy = img.h - 1 - int(at.y);
    Rgb sum{0, 0, 0};
    int n = 0;
    for (int y = cy - 1; y <= cy + 1; ++y)
        for (int x = cx - 1; x <= cx + 1; ++x) {
            if (x < 0 || y < 0 || x >= img.w || y >= img.h) continue;
            const Rgb c = test::rgbOfPixel(img.at(x, y));
            sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
            ++n;
        }
    return n ? Rgb{sum.r / n, sum.g / n, sum.b / n} : sum;
}

TEST(ColourScience, MatchesPublishedFigures) {
    // Sharma, Wu and Dalal's CIEDE2000 test pairs 1, 7, 17 and 25.
    struct Pair {
        test::Lab a, b;
        double expected;
    };
    const Pair pairs[] = {{{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
                          {{50.0, 0.0, 0.0}, {50.0, -1.0, 2.0}, 2.3669},
                          {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
                          {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644}};
    for (const Pair& p : pairs) EXPECT_NEAR(test::deltaE2000(p.a, p.b), p.expected, 1e-4);
    // Greys look the same to everyone; white on black is 21:1.
    for (const test::Vision v : test::kVisions) {
        const Rgb grey = test::simulate({0.5, 0.5, 0.5}, v);
        EXPECT_NEAR(grey.r, 0.5, 1e-3) << test::visionName(v);
        EXPECT_NEAR(grey.g, 0.5, 1e-3) << test::visionName(v);
        EXPECT_NEAR(grey.b, 0.5, 1e-3) << test::visionName(v);
    }
    EXPECT_NEAR(contrastRatio({1, 1, 1}, {0, 0, 0}), 21.0, 1e-9);
    // A red and a green far apart for most come close with a red-green deficiency, not a blue-yellow one.
    const Rgb red{0.8, 0.3, 0.2}, green{0.45, 0.5, 0.2};
    const auto apart = [&](test::Vision v) {
        return test::deltaE2000(test::labOf(test::simulate(red, v)), test::labOf(test::simulate(green, v)));
    };
    EXPECT_GT(apart(test::Vision::Normal), 30.0);
    EXPECT_LT(apart(test::Vision::Protanopia), 10.0);
    EXPECT_LT(apart(test::Vision::Deuteranopia), 10.0);
    EXPECT_GT(apart(test::Vision::Tritanopia), 20.0);
}

TEST_F(ColourCheck, NeighbouringCounterRangesStayApartOnTheRenderedBoard) {
    std::ostringstream faults;
    double worst = 1e9;
    for (const Look& look : kLooks) {
        if (!look.colourBlind) continue;  // the standard palette's colours say nothing of the counter
        SCOPED_TRACE(look.name);
        auto s = bringUp(AG::Scenes::Start, look);
        const auto counters = fillBoard(*s);
        const Picture pic = drawPictures(*s, kWidth, kHeight);
        ASSERT_GT(pic.shown.w, 0);
        std::vector<std::vector<Rgb>> shown(2);
        for (int row = 0; row < 2; ++row)
            for (std::size_t i = 0; i < kColourBlindRanges.size(); ++i) {
                rf::SceneObject* brick = game(*s).objectAt(kRow + row, int(i));
                ASSERT_NE(brick, nullptr);
                shown[std::size_t(row)].push_back(sampleBrick(pic.shown, *brick));
                // The picture shows the table's colour for the brick's counter.
                const Rgb want = test::rgbOf(kColourBlindRanges[i].colour);
                const Rgb got = shown[std::size_t(row)].back();
                EXPECT_NEAR(got.r, want.r, 3.0 / 255) << "counter " << counters[std::size_t(row)][i];
                EXPECT_NEAR(got.g, want.g, 3.0 / 255) << "counter " << counters[std::size_t(row)][i];
                EXPECT_NEAR(got.b, want.b, 3.0 / 255) << "counter " << counters[std::size_t(row)][i];
            }
        // Every brick of a range against every brick of the next range, as each vision sees them.
        for (const test::Vision v : test::kVisions)
            for (std::size_t i = 0; i + 1 < kColourBlindRanges.size(); ++i)
                for (const auto& a : shown)
                    for (const auto& b : shown) {
                        const double d = test::deltaE2000(test::labOf(test::simulate(a[i], v)),
                                                          test::labOf(test::simulate(b[i + 1], v)));
                        worst = std::min(worst, d);
                        if (d < kMinBrickDifference)
                            faults << look.name << ", " << test::visionName(v) << ": ranges " << i << " and " << i + 1
                                   << " differ by " << d << "\n";
                    }
    }
    EXPECT_EQ(faults.str(), "");
    RecordProperty("WorstNeighbourDeltaE2000", std::to_string(worst));
}

TEST_F(ColourCheck, EveryTextStandsOutFromWhatIsBehindItInEveryPalette) {
    std::ostringstream faults;
    std::map<std::string, double> worst;
    const auto note = [&](const std::string& where, const Look& look, double c) {
        for (const std::string& key : {std::string(look.name), where + ", " + look.name}) {
            double& w = worst.try_emplace(key, 1e9).first->second;
            w = std::min(w, c);
        }
    };
    const auto check = [&](const std::string& where, const Look& look, Screens& s) {
        const Picture pic = drawPictures(s, kWidth, kHeight, true);
        if (pic.texts.empty()) faults << where << ": no text drawn\n";
        for (std::size_t i = 0; i < pic.texts.size(); ++i) {
            const rf::DrawnText& t = pic.texts[i];
            const double c = worstContrast(pic, i);
            if (c > 21.0) continue;  // covered, or dimmed behind a window
            note(where, look, c);
            if (c < kMinTextContrast)
                faults << where << ", " << look.name << ": \"" << t.text << "\" at " << c << ":1\n";
        }
    };
    // Each place is brought up once and shown in every look in turn, as the settings window
    // switches them in play.
    const auto inEveryLook = [&](const std::string& where, Screens& s) {
        for (const Look& look : kLooks) {
            PlayerSettings& settings = AG::Instance().settings;
            settings.colourBlind = look.colourBlind;
            settings.highContrast = look.highContrast;
            applyPlayerSettings(settings, s.engine);  // at once: no frame runs, nothing else moves
            check(where, look, s);
        }
    };
    for (const Case& c : everyPlace()) {
        auto s = bringUp(c.scene, kLooks[0]);
        if (c.open) c.open(*s);
        s->frames(240);  // typed, fading and sliding texts are done
        inEveryLook(c.what, *s);
    }
    // Every brick colour of the palette with a number on it, up to four digits.
    auto board = bringUp(AG::Scenes::Start, kLooks[0]);
    fillBoardWithEveryColour(*board);
    inEveryLook("board", *board);
    board.reset();
    // Every window each scene builds, opened as it is built, beside the ones the walk brings up
    // through the game (the palette changes nothing in them but their bricks, walked above).
    for (const char* scene :
         {AG::Scenes::Launcher, AG::Scenes::DailyChallenge, AG::Scenes::ChangeBall, AG::Scenes::Start}) {
        auto s = bringUp(scene, kLooks[0]);
        std::vector<std::string> names;
        for (rf::ModalWindow* w : s->engine.findAll<rf::ModalWindow>()) names.push_back(w->object().name());
        if (names.empty()) faults << scene << ": no window\n";
        for (const std::string& name : names) {
            rf::ModalWindow* w = s->window(name);
            if (!w) continue;
            w->open();
            s->frames(240);
            check(std::string(scene) + " window " + name, kLooks[0], *s);
            w->close();
            s->frames(120);
        }
    }
    EXPECT_EQ(faults.str(), "");
    // The lowest ratio per palette, and per place and palette ("board, colour-blind").
    for (const auto& [key, w] : worst) RecordProperty("WorstTextContrast, " + key, std::to_string(w));
    for (const Look& look : kLooks) EXPECT_TRUE(worst.count(look.name)) << "no text measured in " << look.name;
}

}  // namespace
}  // namespace rowfall::screens_test
