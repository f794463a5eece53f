// "LevelEditor": the daily level editor, drawn like the calendar. Read top to bottom like a scene
// file:
//   1. camera and the screen canvas
//   2. top bar: the way back, the title and the file's name
//   3. the board: ten places a row, kVisibleRows rows from the bottom up, the row numbers at the
//      left and a band that marks the chosen row
//   4. the palette of every kind the game knows, two rows of seven
//   5. the figures: counter, balls, rows at the start, rows in all, each with - and +
//   6. the buttons: UNDO, REDO, COPY ROW, scroll up and down, PLAY, SAVE; the status and the
//      level's figures under them
//   7. the editor script, given all of the above
#include "daily/level_editor.h"

#include <functional>
#include <string>
#include <vector>

#include "content/palette.h"
#include "daily/level_draft.h"
#include "foundation/ag.h"
#include "platform/render/render.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"
#include "scenes/scenes.h"

namespace rowfall {

namespace {

namespace pal = ui_palette;
using rf::UiRect;
using rf::Vec2;

// Cell images are drawn 8 units smaller than this pitch, so neighbours keep a gap: 84 - 8 = 76
// units of picture per place.
constexpr float kCell = 84.0f;  // one place of the board, canvas units
// Measured down from the canvas top. The palette, figures and buttons below take their heights
// from it in a chain, so changing it moves them all together.
constexpr float kBoardTop = -230.0f;
constexpr float kNumbers = 70.0f;  // the row-number column at the board's left

// Takes the name as a std::string because many names are put together from an index, such as
// "Cell0_3".
rf::SceneObject& make(rf::SceneObject& parent, const std::string& name, const UiRect& r) {
    return rf::createUiObject(parent, name, r);
}

/// A handler that reaches the scene's editor when it runs.
std::function<void()> to(rf::Engine& e, std::function<void(LevelEditor&)> f) {
    // The editor is created last, after the buttons, so it is searched for on the click and not
    // captured. The engine is held by reference and must outlive the handler; with no editor in
    // the scene the click is ignored.
    return [&e, f = std::move(f)] {
        if (LevelEditor* ed = e.findFirst<LevelEditor>()) f(*ed);
    };
}

// The corner radius is half of sizeDelta.y, which gives fully rounded ends: 45 for a height of 90.
// That needs a rect with a fixed size, not a stretched one. The click handler is left for the
// caller to set on the returned button.
rf::UiButton& textButton(rf::SceneObject& parent, const std::string& name, const UiRect& r, const char* text,
                         rf::Color fill, rf::Color ink) {
    rf::SceneObject& b = make(parent, name, r);
    b.add<rf::UiImage>(fill, r.sizeDelta.y * 0.5f).shadow = rf::UiShadow{{0, -5}, rf::Color{0, 0, 0, 0.3f}, 8};
    make(b, "Label", UiRect::stretch({14, 14, 6, 6})).add<rf::UiLabel>(text, 40.0f, ink, true);
    return b.add<rf::UiButton>();
}

// The icon takes half the button's size in each direction, so a 64 unit button shows a 32 unit
// icon. Only the icon's own object is turned by iconTurn; the button's rect stays as it is.
rf::UiButton& iconButton(rf::SceneObject& parent, const std::string& name, const UiRect& r, rf::SpriteShape icon,
                         float iconTurn = 0.0f) {
    rf::SceneObject& b = make(parent, name, r);
    b.add<rf::UiImage>(pal::kPanelRaised, r.sizeDelta.y * 0.5f);
    rf::SceneObject& i =
        make(b, "Icon", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {r.sizeDelta.x * 0.5f, r.sizeDelta.y * 0.5f}));
    i.add<rf::UiImage>(icon, pal::kText);
    i.setLocalRotation(iconTurn);
    return b.add<rf::UiButton>();
}

}  // namespace

// Lays the screen out from top to bottom, keeping pointers to the parts that change, and creates
// the editor last so that all of them exist when it gets them. Each block's height follows from
// the one above: with H for the board's height, the palette starts at -290 - H, the figures sit at
// -590 - H and the buttons at -730 - H. A taller board therefore pushes everything under it down.
void buildLevelEditor(rf::Engine& e) {
    // 1. Camera and screen canvas
    e.create("Main Camera").add<rf::Camera>().background = pal::kBackground;
    rf::SceneObject& canvas = e.create("Canvas");
    canvas.add<rf::UiCanvas>();

    // 2. Top bar
    rf::SceneObject& bar = make(canvas, "TopBar", UiRect::horizontalBand(1.0f, -100.0f, 130.0f, 40.0f, 40.0f));
    {
        rf::SceneObject& b = make(bar, "BackButton", UiRect::anchored({0, 0.5f}, {55, 0}, {110, 110}));
        b.add<rf::UiImage>(pal::kPanel, 55.0f).shadow = rf::UiShadow{{0, -6}, rf::Color{0, 0, 0, 0.3f}, 10};
        make(b, "Icon", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {60, 60}))
            .add<rf::UiImage>(rf::SpriteShape::ArrowLeft, pal::kTextMuted);
        b.add<rf::UiButton>().onClick = to(e, [](LevelEditor& ed) { ed.Back(); });
    }
    auto& title = make(bar, "Title", UiRect::anchored({0.5f, 0.5f}, {0, 18}, {700, 80}))
                      .add<rf::UiLabel>("LEVEL EDITOR", 64.0f, pal::kText, true);
    title.shadow = rf::UiShadow{{0, -5}, pal::kViolet.withAlpha(0.6f), 0};
    // Starts empty, as do the status, the values and the cell counters; the pointer goes to the
    // editor in the last step.
    auto& fileText = make(bar, "FileName", UiRect::anchored({0.5f, 0.5f}, {0, -42}, {700, 44}))
                         .add<rf::UiLabel>("", 34.0f, pal::kTextMuted);

    // 3. The board
    const float boardWidth = kCell * LevelDraft::kColumns;
    const float boardHeight = kCell * LevelEditor::kVisibleRows;
    // The pivot at the top edge keeps that edge at kBoardTop, and more visible rows make the panel
    // grow downwards. With ten columns the width is 840 + 70 + 40 = 950, which leaves room at the
    // left for the row numbers.
    rf::SceneObject& panel =
        make(canvas, "BoardPanel",
             UiRect::anchored({0.5f, 1.0f}, {0, kBoardTop}, {boardWidth + kNumbers + 40, boardHeight + 30}, {0.5f, 1}));
    panel.add<rf::UiImage>(pal::kPanel, 36.0f).shadow = rf::UiShadow{{0, -10}, rf::Color{0, 0, 0, 0.35f}, 16};
    // Pinned to the panel's right side with a margin of 15. In a panel 950 wide the board begins
    // 95 from the left, just past the number column, which spans 20 to 90.
    rf::SceneObject& board =
        make(panel, "Board", UiRect::anchored({1.0f, 0.5f}, {-15, 0}, {boardWidth, boardHeight}, {1.0f, 0.5f}));
    board.add<rf::UiImage>(pal::kTrack, 12.0f);
    // Raw pointers to components that the scene objects hold. These lists only gather them in a
    // fixed order for the editor.
    std::vector<rf::UiImage*> bands, cellImages;
    std::vector<rf::UiLabel*> numbers, cellLabels;
    // Row 0 is the lowest one shown. Its centre lies half a cell above the board's bottom edge,
    // and each further row is 84 higher. The index counts visible rows, not rows of the level.
    for (int shown = 0; shown < LevelEditor::kVisibleRows; ++shown) {
        const float y = -boardHeight * 0.5f + kCell * (float(shown) + 0.5f);
        rf::SceneObject& band =
            make(board, "RowBand" + std::to_string(shown), UiRect::anchored({0.5f, 0.5f}, {0, y}, {boardWidth, kCell}));
        // Fully transparent to begin with; the editor gets the image and can colour it to mark a
        // row.
        bands.push_back(&band.add<rf::UiImage>(rf::Color{0, 0, 0, 0}, 10.0f));
        // A child of the panel, not of the board, as it stands left of the board. The same y fits
        // both because the board is centred vertically in the panel.
        auto& number = make(panel, "RowNumber" + std::to_string(shown),
                            UiRect::anchored({0.0f, 0.5f}, {20 + kNumbers * 0.5f, y}, {kNumbers, kCell}))
                           .add<rf::UiLabel>("", 30.0f, pal::kTextMuted);
        numbers.push_back(&number);
        for (int c = 0; c < LevelDraft::kColumns; ++c) {
            // Centres of the columns, measured from the board's middle: with ten columns the first
            // is at -420 + 42 = -378 and the last at 378.
            const float x = -boardWidth * 0.5f + kCell * (float(c) + 0.5f);
            const std::string name = "Cell" + std::to_string(shown) + "_" + std::to_string(c);
            rf::SceneObject& cell = make(board, name, UiRect::anchored({0.5f, 0.5f}, {x, y}, {kCell - 8, kCell - 8}));
            auto& image = cell.add<rf::UiImage>(rf::SpriteShape::RoundedSquare, pal::kTrack);
            image.preserveAspect = true;
            // Cells do not take the pointer themselves and have no handler of their own; the
            // editor is given the board object instead.
            image.raycastTarget = false;
            // Filled row by row from the bottom, so a place has index shown * kColumns + c: row 2,
            // column 3 of ten is 23. cellLabels grows in step, and one index serves both lists.
            cellImages.push_back(&image);
            auto& label =
                make(cell, "Counter", UiRect::stretch({6, 6, 14, 14})).add<rf::UiLabel>("", 30.0f, pal::kText, true);
            label.shadow = rf::UiShadow{{0, -2}, rf::Color{0, 0, 0, 0.5f}, 0};
            cellLabels.push_back(&label);
        }
    }

    // 4. The palette
    const float paletteTop = kBoardTop - boardHeight - 60.0f;
    rf::SceneObject& palette =
        make(canvas, "Palette", UiRect::anchored({0.5f, 1.0f}, {0, paletteTop}, {980, 230}, {0.5f, 1}));
    palette.add<rf::UiImage>(pal::kPanel, 30.0f);
    std::vector<rf::UiImage*> frames;
    const std::vector<std::string>& kinds = LevelDraft::kinds();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const int col = int(i % 7), line = int(i / 7);
        const Vec2 at{(float(col) - 3.0f) * 132.0f, 55.0f - float(line) * 110.0f};
        rf::SceneObject& item = make(palette, "Kind" + kinds[i], UiRect::anchored({0.5f, 0.5f}, at, {118, 100}));
        // One frame per kind in the order of kinds(), so a frame's index is also the number passed
        // to SelectKind.
        frames.push_back(&item.add<rf::UiImage>(pal::kPanelRaised, 22.0f));
        rf::SceneObject& pic = make(item, "Picture", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {70, 70}));
        // The palette shows each kind as the board does.
        const bool brick = LevelDraft::isBrick(kinds[i]);
        // Indexed by the kind's place in LevelDraft::kinds(), as is the colour table below. Adding
        // or reordering kinds there means changing both tables in the same way, or pictures and
        // kinds no longer agree.
        static const rf::SpriteShape shapes[] = {rf::SpriteShape::RoundedSquare,
                                                 rf::SpriteShape::Circle,
                                                 rf::SpriteShape::Triangle,
                                                 rf::SpriteShape::RightTriangleBL,
                                                 rf::SpriteShape::RightTriangleBR,
                                                 rf::SpriteShape::RightTriangleTL,
                                                 rf::SpriteShape::RightTriangleTR,
                                                 rf::SpriteShape::Ring,
                                                 rf::SpriteShape::Star,
                                                 rf::SpriteShape::Shield,
                                                 rf::SpriteShape::LineHorizontal,
                                                 rf::SpriteShape::LineVertical,
                                                 rf::SpriteShape::LineCross,
                                                 rf::SpriteShape::Mirror};
        static const rf::Color colours[] = {pal::kPink,   pal::kPink,   pal::kPink,   pal::kPink,   pal::kPink,
                                            pal::kPink,   pal::kPink,   pal::kText,   pal::kYellow, pal::kBlue,
                                            pal::kOrange, pal::kOrange, pal::kOrange, pal::kViolet};
        auto& picture = pic.add<rf::UiImage>(shapes[i], brick ? colours[i] : colours[i]);
        picture.preserveAspect = true;
        // The picture lies over the button's frame and must not catch the press meant for it.
        picture.raycastTarget = false;
        // Copied into the handler by value, since the loop variable is gone by the time of a
        // click.
        const int index = int(i);
        item.add<rf::UiButton>().onClick = to(e, [index](LevelEditor& ed) { ed.SelectKind(index); });
    }

    // 5. The figures, each with - and +
    const float figuresY = paletteTop - 230.0f - 70.0f;
    rf::SceneObject& figures = make(canvas, "Figures", UiRect::anchored({0.5f, 1.0f}, {0, figuresY}, {1000, 110}));
    // One row of the table below. The name also serves as the prefix of the two button names, as
    // in "CounterLess" and "CounterMore".
    struct Figure {
        const char* name;
        const char* caption;
        std::function<void(LevelEditor&, int)> change;
        int step;
    };
    // The order matters twice: it places the boxes from left to right, and values[0] to values[3]
    // are handed to the editor by position at the end.
    const Figure list[] = {
        {"Counter", "COUNTER", [](LevelEditor& ed, int by) { ed.ChangeCounter(by); }, 1},
        {"Balls", "BALLS", [](LevelEditor& ed, int by) { ed.ChangeBalls(by); }, 1},
        {"StartRows", "AT START", [](LevelEditor& ed, int by) { ed.ChangeInitialRows(by); }, 1},
        {"TotalRows", "ROWS", [](LevelEditor& ed, int by) { ed.ChangeTotalRows(by); }, 1},
    };
    rf::UiLabel* values[4] = {};
    for (int i = 0; i < 4; ++i) {
        const Figure& f = list[i];
        // Four boxes at a pitch of 250 around the middle: x is -375, -125, 125 and 375, with 10
        // units between boxes 240 wide.
        rf::SceneObject& box =
            make(figures, f.name, UiRect::anchored({0.5f, 0.5f}, {(float(i) - 1.5f) * 250.0f, 0}, {240, 110}));
        box.add<rf::UiImage>(pal::kPanel, 24.0f);
        make(box, "Caption", UiRect::anchored({0.5f, 1.0f}, {0, -18}, {230, 30}))
            .add<rf::UiLabel>(f.caption, 24.0f, pal::kTextMuted, true);
        values[i] = &make(box, "Value", UiRect::anchored({0.5f, 0.0f}, {0, 38}, {110, 56}))
                         .add<rf::UiLabel>("", 44.0f, pal::kText, true);
        // Copied because the table is local to this function while the handlers run long after it
        // has returned.
        const auto change = f.change;
        iconButton(box, std::string(f.name) + "Less", UiRect::anchored({0.0f, 0.0f}, {40, 38}, {64, 64}),
                   rf::SpriteShape::Minus)
            .onClick = to(e, [change](LevelEditor& ed) { change(ed, -1); });
        iconButton(box, std::string(f.name) + "More", UiRect::anchored({1.0f, 0.0f}, {-40, 38}, {64, 64}),
                   rf::SpriteShape::Plus)
            .onClick = to(e, [change](LevelEditor& ed) { change(ed, 1); });
    }

    // 6. The buttons, the status and the level's figures
    const float buttonsY = figuresY - 140.0f;
    rf::SceneObject& buttons = make(canvas, "Buttons", UiRect::anchored({0.5f, 1.0f}, {0, buttonsY}, {1020, 100}));
    textButton(buttons, "UndoButton", UiRect::anchored({0.5f, 0.5f}, {-420, 0}, {170, 90}), "UNDO", pal::kPanelRaised,
               pal::kText)
        .onClick = to(e, [](LevelEditor& ed) { ed.Undo(); });
    textButton(buttons, "RedoButton", UiRect::anchored({0.5f, 0.5f}, {-240, 0}, {170, 90}), "REDO", pal::kPanelRaised,
               pal::kText)
        .onClick = to(e, [](LevelEditor& ed) { ed.Redo(); });
    textButton(buttons, "CopyRowButton", UiRect::anchored({0.5f, 0.5f}, {-45, 0}, {200, 90}), "COPY ROW",
               pal::kPanelRaised, pal::kText)
        .onClick = to(e, [](LevelEditor& ed) { ed.CopyRow(); });
    // There is only a downward arrow in use here, so the icon is turned by 180 degrees. Up passes
    // a positive step, matching rows that are counted from the bottom.
    iconButton(buttons, "ScrollUpButton", UiRect::anchored({0.5f, 0.5f}, {110, 0}, {90, 90}),
               rf::SpriteShape::ArrowDown, 180.0f)
        .onClick = to(e, [](LevelEditor& ed) { ed.ScrollBy(LevelEditor::kVisibleRows / 2); });
    // Half the visible rows, so part of the former view stays on screen. Integer division drops
    // the fraction towards zero in both directions: nine rows would give 4 and -4, and up then
    // down cancel out.
    iconButton(buttons, "ScrollDownButton", UiRect::anchored({0.5f, 0.5f}, {210, 0}, {90, 90}),
               rf::SpriteShape::ArrowDown)
        .onClick = to(e, [](LevelEditor& ed) { ed.ScrollBy(-LevelEditor::kVisibleRows / 2); });
    textButton(buttons, "PlayButton", UiRect::anchored({0.5f, 0.5f}, {320, 0}, {130, 90}), "PLAY", pal::kGreen,
               pal::kInk)
        .onClick = to(e, [](LevelEditor& ed) { ed.Play(); });
    textButton(buttons, "SaveButton", UiRect::anchored({0.5f, 0.5f}, {455, 0}, {130, 90}), "SAVE", pal::kBlue,
               pal::kInk)
        .onClick = to(e, [](LevelEditor& ed) { ed.Save(); });
    auto& status = make(canvas, "Status", UiRect::anchored({0.5f, 1.0f}, {0, buttonsY - 90}, {1000, 50}))
                       .add<rf::UiLabel>("", 32.0f, pal::kGreen);
    auto& levelFigures = make(canvas, "LevelFigures", UiRect::anchored({0.5f, 1.0f}, {0, buttonsY - 140}, {1000, 44}))
                             .add<rf::UiLabel>("", 30.0f, pal::kTextMuted);

    // 7. The editor
    e.create("LevelEditor").addWith<LevelEditor>([&](LevelEditor& ed) {
        // The lists are copied, so the editor keeps its own after the local ones are gone. What
        // they point to belongs to the scene, and their order is the one built above: rows from
        // the bottom, places from the left.
        ed.Board = &board;
        ed.cellImages = cellImages;
        ed.cellLabels = cellLabels;
        ed.rowBands = bands;
        ed.rowNumbers = numbers;
        ed.paletteFrames = frames;
        // These indices follow the order of the figure table; moving an entry there without
        // changing them would show a value under the wrong caption.
        ed.counterText = values[0];
        ed.ballsText = values[1];
        ed.initialText = values[2];
        ed.totalText = values[3];
        ed.statusText = &status;
        ed.fileText = &fileText;
        ed.figuresText = &levelFigures;
    });
}

}  // namespace rowfall
