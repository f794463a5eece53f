// The help window "HowToPlay": six pages of pictures and a few lines each, turned by the pager in
// the footer. One function per page, in the order the pages show; the window at the end.
#include <optional>
#include <string>
#include <vector>

#include "content/palette.h"
#include "foundation/ag.h"
#include "platform/ui/ui.h"
#include "screens/how_to_play.h"
#include "screens/modal_keys.h"
#include "screens/modal_pieces.h"
#include "screens/modal_windows.h"

namespace rowfall {

// Compiled on its own (not in a unity batch), so the pieces' short names stay in this file.
using namespace modal_pieces;

namespace {

// ---------------------------------------------------------------------------------------------
// The pieces of the pictures

// A line of the help pages: an icon tile and a sentence beside it.
void helpRow(SceneObject& page, const std::string& name, float fromTopY, SpriteShape icon, Color tile,
             const std::string& heading, const std::string& line) {
    // The row is 130 high, and boostersPage places its rows 130 apart, so a taller row here would
    // make neighbours overlap.
    SceneObject& row = make(page, name, fromTop(fromTopY, {900.0f, 130.0f}));
    // Centred 65 from the left and 120 wide, the tile ends at 125, which leaves a gap of 35 before
    // the texts that start at 160.
    SceneObject& t = make(row, "Tile", UiRect::anchored({0.0f, 0.5f}, {65.0f, 0.0f}, {120.0f, 120.0f}));
    t.add<rf::UiImage>(tile, 34.0f);
    make(t, "Icon", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {72.0f, 72.0f}))
        .add<rf::UiImage>(rf::SpriteId(icon), kInkOnLight);
    // The last two insets share out the row's height of 130: the heading keeps the upper 130 - 62
    // = 68 and the line below keeps 130 - 66 = 64. Change one and the other has to follow.
    auto& h = text(row, "Heading", UiRect::stretch({160, 0, 0, 62}), heading, 44.0f, pal::kText, true);
    h.alignment = {rf::HAlign::Left, rf::VAlign::Middle};
    auto& l = text(row, "Line", UiRect::stretch({160, 0, 66, 0}), line, 36.0f, pal::kTextMuted);
    l.alignment = {rf::HAlign::Left, rf::VAlign::Middle};
}

/// A brick as drawn on the board, for the help pictures.
void brick(SceneObject& parent, Vec2 at, float size, Color colour, const std::string& count,
           SpriteShape shape = SpriteShape::RoundedSquare) {
    // Positions count from the centre of the parent with y growing upwards, so in the 900 by 580
    // picture x runs from -450 to 450 and y from -290 to 290.
    SceneObject& b = make(parent, "Brick", UiRect::anchored({0.5f, 0.5f}, at, {size, size}));
    b.add<rf::UiImage>(rf::SpriteId(shape), colour);
    // An empty count gives a brick without a number. The digits scale with the brick: a size of
    // 110 gives a font of 50.6.
    if (!count.empty()) text(b, "Count", UiRect::stretch(), count, size * 0.46f, pal::inkOn(colour, kWhite), true);
}

void dot(SceneObject& parent, Vec2 at, float size, Color colour) {
    make(parent, "Dot", UiRect::anchored({0.5f, 0.5f}, at, {size, size}))
        .add<rf::UiImage>(rf::SpriteId(SpriteShape::Circle), colour);
}

/// The dotted aim from `from` towards `to`, as the game shows it.
void aimDots(SceneObject& parent, Vec2 from, Vec2 to, int count) {
    // Dividing by count + 1 keeps the dots off both end points. With a count of 7, t runs from 1/8
    // to 7/8, so the size falls from 19 to 13 and the alpha from about 0.84 to 0.46. A count of 0
    // draws nothing.
    for (int i = 1; i <= count; ++i) {
        const float t = float(i) / float(count + 1);
        dot(parent, from + (to - from) * t, 20.0f - 8.0f * t, kWhite.withAlpha(0.9f - 0.5f * t));
    }
}

// Holds references only; the objects belong to the scene, so a HelpPage can be returned by value
// and dropped once the page is filled.
struct HelpPage {
    SceneObject& page;
    SceneObject& picture;  // the area at its top the page draws in
};

/// A help page: a picture area at the top, a heading and a few lines under it.
HelpPage helpPage(SceneObject& pages, const std::string& name, const std::string& heading, const std::string& body) {
    // The parts stack down the page by centre and height: the picture covers 20 to 600, the
    // heading 635 to 725, and the body starts at 740. Moving one means moving those under it.
    SceneObject& page = make(pages, name, UiRect::anchored({0.5f, 0.5f}, {0, 0}, {1040.0f, 1000.0f}));
    // Repeats the rect's width of 1040 for the horizontal layout that buildHowToPlayModal puts on
    // the parent.
    page.add<rf::UiLayoutElement>(1040.0f, -1.0f);
    SceneObject& picture = make(page, "Picture", fromTop(310.0f, {900.0f, 580.0f}));
    picture.add<rf::UiImage>(pal::kTrack, 44.0f);
    text(page, "Heading", fromTop(680.0f, {900.0f, 90.0f}), heading, 64.0f, pal::kYellow, true).shadow = kTextShadow;
    auto& b = text(page, "Body", fromTop(920.0f, {1000.0f, 360.0f}), body, 44.0f, pal::kText);
    // Top alignment starts the body at the same height on each page, whether it has three lines or
    // four.
    b.alignment = {rf::HAlign::Centre, rf::VAlign::Top};
    return {page, picture};
}

// The bricks of the pictures, in the board's colours.
constexpr Color kBlueBrick = Color::hex(0x4FD1FF), kPinkBrick = Color::hex(0xFF5E7E), kYellowBrick = pal::kYellow,
                kVioletBrick = pal::kViolet, kGreenBrick = pal::kGreen;

// ---------------------------------------------------------------------------------------------
// The pages

/// Aim and fire: drag to aim, let go to fire.
SceneObject& aimAndFirePage(SceneObject& pages) {
    // The const covers the HelpPage copy and not the objects its references name, so pic can still
    // be drawn into and p returned as a plain SceneObject&. The line breaks in the body are set by
    // hand to fit its 1000 wide box at font size 44.
    const auto [p, pic] = helpPage(pages, "Page1", "Aim and Fire",
                                   "Drag anywhere on the board to aim:\nthe dotted line shows the path.\n"
                                   "Let go to fire. Every ball you have\nleaves in a row, one after another.");
    // The centres run from -280 to 280 in steps of 140, leaving 30 between bricks of 110. The
    // colour and number lists are indexed by i, so each needs as many entries as the loop has
    // passes.
    for (int i = 0; i < 5; ++i)
        brick(pic, {-280.0f + 140.0f * float(i), 190.0f}, 110.0f,
              std::vector<Color>{kBlueBrick, kPinkBrick, kYellowBrick, kVioletBrick, kGreenBrick}[std::size_t(i)],
              std::to_string(std::vector<int>{3, 5, 2, 4, 1}[std::size_t(i)]));
    // Drag back from the ball, and the dotted path points the other way.
    const Vec2 ball{-40.0f, -200.0f};
    // The last of the seven dots lands at 7/8 of the way, about (135, 71), short of the bricks,
    // whose lower edge is at 190 - 55 = 135.
    aimDots(pic, ball, {160.0f, 110.0f}, 7);
    dot(pic, ball, 44.0f, kWhite);
    const Vec2 finger{-250.0f, -110.0f};
    // Quarter steps put the dots at 1/4, 1/2 and 3/4 of the way from ball to finger. The last is
    // about 57 from the finger's centre, just outside the ring's radius of 48.
    for (int i = 1; i <= 3; ++i)
        dot(pic, ball + (finger - ball) * (float(i) / 4.0f), 12.0f, pal::kYellow.withAlpha(0.6f));
    SceneObject& touch = make(pic, "Touch", UiRect::anchored({0.5f, 0.5f}, finger, {96.0f, 96.0f}));
    touch.add<rf::UiImage>(rf::SpriteId(SpriteShape::Ring), pal::kYellow);
    make(touch, "Press", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {40.0f, 40.0f}))
        .add<rf::UiImage>(rf::SpriteId(SpriteShape::Circle), pal::kYellow);
    // The label follows the finger: 85 below its centre and 50 high, its top edge is 12 under the
    // ring.
    text(pic, "Drag", UiRect::anchored({0.5f, 0.5f}, finger + Vec2{0.0f, -85.0f}, {200.0f, 50.0f}), "drag", 34.0f,
         pal::kYellow, true);
    text(pic, "Release", UiRect::anchored({0.5f, 0.5f}, {200.0f, -40.0f}, {240.0f, 50.0f}), "release!", 34.0f,
         pal::kTextMuted, true);
    return p;
}

/// Bricks count down and rows come down.
SceneObject& bricksPage(SceneObject& pages) {
    const auto [p, pic] = helpPage(pages, "Page2", "Break the Bricks",
                                   "Each hit takes 1 off a brick's number\nand scores a point. At 0 it breaks.\n"
                                   "Then a new row comes down. Don't let\nthe bricks reach the bottom!");
    // A brick counting down to its break...
    const char* counts[] = {"3", "2", "1"};
    // Bricks stand at x = -330, -130 and 70, each with its arrow 100 further on, halfway to the
    // next. The third arrow, at 170, points at the burst instead of a fourth brick, so the count
    // ends in a break and no 0 is drawn.
    for (int i = 0; i < 3; ++i) {
        const float x = -330.0f + 200.0f * float(i);
        brick(pic, {x, 170.0f}, 110.0f, kPinkBrick, counts[i]);
        make(pic, "Arrow", UiRect::anchored({0.5f, 0.5f}, {x + 100.0f, 170.0f}, {56.0f, 56.0f}))
            .add<rf::UiImage>(rf::SpriteId(SpriteShape::ArrowRight), pal::kTextMuted);
    }
    // Set 230 after the last brick and not the usual 200, because at 170 wide it needs more room:
    // its left edge is at 215, clear of the arrow that ends at 198.
    make(pic, "Burst", UiRect::anchored({0.5f, 0.5f}, {300.0f, 170.0f}, {170.0f, 170.0f}))
        .add<rf::UiImage>(rf::SpriteId(SpriteShape::Glow), kPinkBrick);
    // ...and the rows stepping down towards the bottom line.
    for (int i = 0; i < 6; ++i) {
        const Color c = std::vector<Color>{kBlueBrick,  kYellowBrick, kVioletBrick,
                                           kGreenBrick, kBlueBrick,   kYellowBrick}[std::size_t(i)];
        // Six bricks of 96 at steps of 130 run from -325 to 325. Both lists hold six entries and
        // must grow with the loop.
        brick(pic, {-325.0f + 130.0f * float(i), -40.0f}, 96.0f, c.withAlpha(0.85f),
              std::to_string(std::vector<int>{4, 7, 2, 5, 1, 6}[std::size_t(i)]));
    }
    // The arrows take the strip between the row of bricks, which ends at -88, and the bottom line:
    // centred on -140 and 56 high, they cover -112 to -168.
    for (int i = 0; i < 3; ++i)
        make(pic, "Down", UiRect::anchored({0.5f, 0.5f}, {-260.0f + 260.0f * float(i), -140.0f}, {56.0f, 56.0f}))
            .add<rf::UiImage>(rf::SpriteId(SpriteShape::ArrowDown), pal::kTextMuted.withAlpha(0.8f));
    SceneObject& line = make(pic, "Bottom", UiRect::horizontalBand(0.0f, 60.0f, 10.0f, 60.0f, 60.0f));
    // A corner radius of 5 is half the band's height of 10, which rounds its ends fully.
    line.add<rf::UiImage>(pal::kPink.withAlpha(0.85f), 5.0f);
    return p;
}

/// The six pick-ups.
SceneObject& pickUpsPage(SceneObject& pages) {
    const auto [p, pic] = helpPage(pages, "Page3", "Pick-ups",
                                   "Send balls through them: extra balls,\nstars, lines that hit a whole row,\n"
                                   "column or both, a guard that bounces\na ball once off the bottom, and a\n"
                                   "mirror that splits a ball in two.");
    // The caption serves twice, as the text under the icon and as the name of the cell's object,
    // so captions should stay distinct.
    struct Pick {
        SpriteShape icon;
        Color colour;
        const char* caption;
    };
    // The order here is the order on the page, left to right and then down. The loop below counts
    // to 7 by hand, so an added kind needs that bound raised too.
    const Pick picks[] = {{SpriteShape::Ball, kWhite, "+1 Ball"},
                          {SpriteShape::Star, pal::kYellow, "+1 Star"},
                          {SpriteShape::LineHorizontal, pal::kOrange, "Row"},
                          {SpriteShape::LineVertical, pal::kOrange, "Column"},
                          {SpriteShape::LineCross, pal::kOrange, "Both"},
                          {SpriteShape::Shield, pal::kBlue, "Guard"},
                          {SpriteShape::Mirror, pal::kViolet, "Mirror"}};
    // Every kind in its own shape, as on the board: four across, two rows.
    for (int i = 0; i < 7; ++i) {
        // The column is i % 4 and the first four go in the upper row. Guard, at i = 5, lands in
        // column 1 of the lower row: x = -330 + 220 = -110, y = -135. An eighth kind would fill
        // the free place at the right; a ninth would fall on top of the fifth.
        const Vec2 at{-330.0f + 220.0f * float(i % 4), i < 4 ? 125.0f : -135.0f};
        SceneObject& cell = make(pic, picks[i].caption, UiRect::anchored({0.5f, 0.5f}, at, {200.0f, 200.0f}));
        // Glow and icon share a centre 70 below the cell's top; at 150 against 90, the glow shows
        // 30 beyond the icon on each side.
        make(cell, "Glow", fromTop(70.0f, {150.0f, 150.0f}))
            .add<rf::UiImage>(rf::SpriteId(SpriteShape::Glow), picks[i].colour.withAlpha(0.45f));
        make(cell, "Icon", fromTop(70.0f, {90.0f, 90.0f}))
            .add<rf::UiImage>(rf::SpriteId(picks[i].icon), picks[i].colour);
        text(cell, "Caption", fromBottom(30.0f, {200.0f, 50.0f}), picks[i].caption, 36.0f, pal::kText, true);
    }
    return p;
}

/// The boosters and the volley buttons.
SceneObject& boostersPage(SceneObject& pages) {
    const auto [p, pic] = helpPage(pages, "Page4", "Boosters",
                                   "Stuck? Spend stars on a booster from\nthe bar under the board. Mid-volley,\n"
                                   "speed your balls up or call them back.");
    // Name and price come from the AG constants, so the page follows a change of either. Starting
    // from a std::string makes each + a string concatenation.
    helpRow(pic, "CleanLastRow", 95.0f, SpriteShape::LineHorizontal, pal::kOrange,
            std::string(AG::Message::CleanLastRow) + " - " + std::to_string(AG::COST::LAST_ROW_KILLER_COST) + " stars",
            "Clears the lowest row of bricks");
    helpRow(pic, "HalfBricks", 225.0f, SpriteShape::Lightning, pal::kYellow,
            std::string(AG::Message::HalfBricks) + " - " + std::to_string(AG::COST::HALF_REDUCER_COST) + " stars",
            "Halves the number of every brick");
    // These two headings carry no price, since the page offers them as volley controls and not as
    // boosters bought with stars.
    helpRow(pic, "SpeedUp", 355.0f, SpriteShape::FastForward, pal::kBlue, "Speed Up", "Balls in flight move faster");
    helpRow(pic, "CallBack", 485.0f, SpriteShape::ArrowDown, pal::kGreen, "Call Back", "All balls come home at once");
    return p;
}

/// Stars and checkpoints.
SceneObject& starsPage(SceneObject& pages) {
    // The 30 stars in this text are typed in, unlike the booster prices on the page before, so
    // they do not follow a change to any constant.
    const auto [p, pic] = helpPage(pages, "Page5", "Stars and Checkpoints",
                                   "Stars come from pick-ups, videos and\ndaily wins. After a game over, 30 stars\n"
                                   "let you play on. Clear the whole board\nfor a checkpoint: your next game\n"
                                   "can start from there.");
    halo(pic, UiRect::anchored({0.5f, 0.5f}, {-200.0f, 0.0f}, {320.0f, 320.0f}), pal::kYellow);
    make(pic, "Star", UiRect::anchored({0.5f, 0.5f}, {-200.0f, 0.0f}, {200.0f, 200.0f}))
        .add<rf::UiImage>(rf::SpriteId(SpriteShape::Star), pal::kYellow);
    SceneObject& flag = make(pic, "Checkpoint", UiRect::anchored({0.5f, 0.5f}, {200.0f, 0.0f}, {300.0f, 200.0f}));
    flag.add<rf::UiImage>(pal::kPanel, 40.0f);
    // Caption and number divide the 200 high panel without overlapping: the caption covers 25 to
    // 85 from the top and the number 85 to 175.
    text(flag, "Caption", fromTop(55.0f, {280.0f, 60.0f}), "Checkpoint", 38.0f, pal::kTextMuted, true);
    // A fixed sample level; the page is built once and does not show the player's own checkpoint.
    text(flag, "Level", fromTop(130.0f, {280.0f, 90.0f}), "12", 76.0f, pal::kGreen, true);
    return p;
}

/// The daily challenge and its calendar.
SceneObject& dailyPage(SceneObject& pages) {
    const auto [p, pic] = helpPage(pages, "Page6", "Daily Challenge",
                                   "A new level every day. Pick a day on\nthe calendar and clear all its rows\n"
                                   "to win 30 stars. Each day shows\nwhether you won it.");
    make(pic, "Calendar", UiRect::anchored({0.5f, 0.5f}, {0.0f, 170.0f}, {120.0f, 120.0f}))
        .add<rf::UiImage>(rf::SpriteId(SpriteShape::Calendar), pal::kPink);
    // The days wear the calendar's own shapes and marks (won: a circle and a tick, failed: a hexagon
    // and a cross, ahead: a lock), so the picture says nothing by colour alone either; today is the
    // yellow square the calendar selects.
    SceneObject& grid = make(pic, "Days", UiRect::anchored({0.5f, 0.5f}, {0.0f, -20.0f}, {700.0f, 300.0f}));
    constexpr float kDay = 84.0f;
    constexpr float kMark = 30.0f;
    // A sample fortnight in two rows of seven. Index 9 is today, day 10; of the nine days before
    // it, indices 1, 4 and 7 (days 2, 5 and 8) are failed and the other six won; days 11 to 14 are
    // still ahead.
    for (int i = 0; i < 14; ++i) {
        // Today, at i = 9, gives column 2 of the lower row: x = -300 + 200 = -100, y = -100. Steps
        // of 100 leave 16 between days of 84.
        const Vec2 at{-300.0f + 100.0f * float(i % 7), i < 7 ? 10.0f : -100.0f};
        const bool today = i == 9;
        const bool failed = i < 9 && i % 3 == 1;
        SceneObject& day = make(grid, today ? "Today" : "Day", UiRect::anchored({0.5f, 0.5f}, at, {kDay, kDay}));
        // The fill is kept outside the branches because the number's ink is chosen from it
        // afterwards; days ahead keep this panel colour.
        Color fill = pal::kPanel;
        // Stays empty for today alone, which therefore gets no mark in its corner.
        std::optional<rf::SpriteShape> mark;
        if (today) {
            fill = pal::kYellow;
            day.add<rf::UiImage>(fill, 22.0f);
        } else if (i < 9) {
            fill = failed ? pal::kPink : pal::kGreen;
            day.add<rf::UiImage>(failed ? rf::SpriteShape::Hexagon : rf::SpriteShape::Circle, fill);
            mark = failed ? rf::SpriteShape::Close : rf::SpriteShape::Check;
        } else {
            day.add<rf::UiImage>(rf::SpriteShape::RoundedSquare, fill);
            mark = rf::SpriteShape::Lock;
        }
        // The bound is 9 and not 8, so that today's number also gets an ink chosen to suit its
        // fill; only locked days use the muted colour.
        text(day, "Number", UiRect::stretch(), std::to_string(i + 1), 36.0f,
             i <= 9 ? pal::inkOn(fill) : pal::kTextMuted, true);
        // The mark hangs 4 over the day's lower right corner: its centre is 11 in from both edges
        // and half its size is 15.
        if (mark)
            make(day, "Mark", UiRect::anchored({1, 0}, {-kMark * 0.5f + 4.0f, kMark * 0.5f - 4.0f}, {kMark, kMark}))
                .add<rf::UiImage>(*mark, i < 9 ? pal::kInk : pal::kTextMuted);
    }
    return p;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The window

SceneObject& buildHowToPlayModal(SceneObject& canvas) {
    // Nearly the whole screen wide: the pages are the screen's width less a margin (HowtoPlayFix).
    SceneObject& root = make(canvas, AG::Modals::HowToPlay(), UiRect::stretch());
    // The anchors span the parent's full width but meet at mid-height, so the width in sizeDelta
    // is a difference from the parent's, hence the negative margin, while the height of 1560 is
    // absolute.
    UiRect panelRect;
    panelRect.setAnchors({0.0f, 0.5f}, {1.0f, 0.5f});
    panelRect.sizeDelta = {-HowtoPlayFix::kMargin, 1560.0f};
    panelRect.anchoredPosition = {0.0f, 20.0f};
    SceneObject& panel = make(root, "Card", panelRect);
    panel.add<rf::UiImage>(pal::kPanelRaised, kCardRadius).shadow = kCardShadow;
    SceneObject& bar = titleBar(root, panel, pal::kViolet, "How to Play", 120.0f).titleBar;

    // The lower inset of 300 keeps the pages clear of the dots, whose top edge is 265 + 20 = 285
    // above the card's bottom.
    SceneObject& pages = make(panel, "Pages", UiRect::stretch({0, 0, kTitleBarHeight + 20.0f, 300.0f}));
    pages.add<rf::UiLayoutElement>();  // the group's own element: HowtoPlayFix leaves the first one be
    auto& row = pages.add<rf::UiHorizontalLayout>();
    row.fillAcross = true;

    std::vector<rf::Ref<SceneObject>> pageList;
    // A braced list is evaluated from left to right, so the pages are created under their parent
    // in the same order as they enter pageList, and index 0 is the first page. Calling the
    // builders as function arguments would not promise that order.
    for (SceneObject* page : {&aimAndFirePage(pages), &bricksPage(pages), &pickUpsPage(pages), &boostersPage(pages),
                              &starsPage(pages), &dailyPage(pages)})
        pageList.emplace_back(*page);

    auto& fix = root.add<HowtoPlayFix>();
    fix.images = &pages;

    // The footer: back, dots, next / done.
    SceneObject& footerBar = make(panel, "Footer", UiRect::horizontalBand(0.0f, 135.0f, 170.0f, 60.0f, 60.0f));
    SceneObject& dots = make(panel, "Dots", fromBottom(265.0f, {360.0f, 40.0f}));
    auto& dotRow = dots.add<rf::UiHorizontalLayout>();
    dotRow.spacing = 24.0f;
    std::vector<rf::Ref<SceneObject>> dotList;
    // One dot per page, index for index, so a new page gets its dot here. Six dots take 6 * 26 + 5
    // * 24 = 276 of the strip's 360; seven would take 326, and eight, at 376, would no longer fit.
    for (std::size_t i = 0; i < pageList.size(); ++i) {
        SceneObject& d = make(dots, "Dot" + std::to_string(i + 1), UiRect::anchored({0.5f, 0.5f}, {0, 0}, {26, 26}));
        d.add<rf::UiImage>(rf::SpriteId(SpriteShape::Circle), pal::kTrack);
        dotList.emplace_back(d);
    }
    // Pager and buttons need each other. The pager comes first, with its finished lists, so the
    // button handlers can refer to it; the buttons are handed to it further down.
    auto& pager = root.addWith<HowToPlayPager>([&](HowToPlayPager& p) {
        p.pages = pageList;
        p.dots = dotList;
    });
    // The handlers run long after this function has returned, so they copy this Ref and test it;
    // if the pager is gone, a press does nothing.
    const rf::Ref<HowToPlayPager> pagerRef(pager);
    SceneObject& back =
        roundButton(footerBar, "HowToPlayBack", UiRect::anchored({0.0f, 0.5f}, {60.0f, 0.0f}, {120.0f, 120.0f}),
                    SpriteShape::ArrowLeft, pal::kPanel, pal::kText, [pagerRef] {
                        if (pagerRef) pagerRef->Back();
                    });
    // This pill and the Done pill take the same place: centred at -160 with a width of 320, and at
    // -190 with 380, both end flush with the footer's right edge. The pager is given both.
    SceneObject& next = pill(
        footerBar, "HowToPlayNext", UiRect::anchored({1.0f, 0.5f}, {-160.0f, 0.0f}, {320.0f, 124.0f}), "Next",
        SpriteShape::ArrowRight, pal::kGreen,
        [pagerRef] {
            if (pagerRef) pagerRef->Next();
        },
        48.0f);
    // Shared by Done and the cross. The ModalWindow is looked up at each press and not captured,
    // because the lambda is made before finish returns the window.
    const auto closeWindow = [r = rf::Ref<SceneObject>(root)] {
        if (r)
            if (auto* w = r->get<rf::ModalWindow>()) w->close();
    };
    SceneObject& done =
        pill(footerBar, "HowToPlayDone", UiRect::anchored({1.0f, 0.5f}, {-190.0f, 0.0f}, {380.0f, 124.0f}), "Got it!",
             SpriteShape::Check, pal::kYellow, closeWindow, 48.0f);
    SceneObject& cross = closeCross(bar, "HowToPlayClose", closeWindow);
    pager.backButton = &back;
    pager.nextButton = &next;
    pager.doneButton = &done;
    // Has to follow the three assignments above, so that the first page is shown with lists and
    // buttons all in place.
    pager.ShowPage(0);

    // The keys are given the buttons themselves and not handlers of their own, so a change to what
    // a button does is made in one place.
    auto& k = keys(root, &done, &cross);
    k.previous = &back;
    k.next = &next;
    auto& window = finish(root);
    // Adds a way out beside Done and the cross; the pages take no input, so there is nothing to
    // lose by it.
    window.closeOnBackdrop = true;
    // The next reader starts from the first page.
    window.onClosed = [pagerRef] {
        if (pagerRef) pagerRef->ShowPage(0);
    };
    return root;
}

}  // namespace rowfall
