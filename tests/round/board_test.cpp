// The board grid on its own, with plain characters for occupants: placing a planned row, the
// advance (and the brick that slides off the bottom into the game-over area), clearing the lowest
// row of bricks, and cells outside the grid.
#include "round/board.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

using namespace rowfall;

namespace {

// An occupant is a character: upper case a brick, lower case a pick-up, '#' a brick and '~' a
// pick-up that are gone (destroyed while the grid still names them; a gone brick is still a
// brick, as a destroyed object keeps its scripts), '.' or '\0' an empty cell.
struct Standing {
    bool operator()(char c) const { return c != '\0' && c != '.' && c != '~' && c != '#'; }
};
using CharBoard = Board<char, Standing>;

bool isBrick(char c) { return (c >= 'A' && c <= 'Z') || c == '#'; }

/// A board from its rows, row 0 first; every row as wide as the first.
CharBoard boardOf(const std::vector<std::string>& rows) {
    CharBoard b(static_cast<int>(rows.size()), rows.empty() ? 0 : static_cast<int>(rows[0].size()));
    for (int r = 0; r < b.rowCount(); ++r)
        for (int c = 0; c < b.columnCount(); ++c) b.place(r, c, rows[std::size_t(r)][std::size_t(c)]);
    return b;
}

/// The board as it reads through at(): what stands, '.' elsewhere.
std::vector<std::string> rowsOf(const CharBoard& b) {
    std::vector<std::string> out;
    for (int r = 0; r < b.rowCount(); ++r) {
        std::string row;
        for (int c = 0; c < b.columnCount(); ++c) row += b.at(r, c) ? *b.at(r, c) : '.';
        out.push_back(row);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Placing a row

TEST(BoardTest, APlannedRowGivesEachOfItsCellsOnceInTheOrderTheDrawsPick) {
    struct Case {
        int row;
        std::vector<int> draws;  // what the draw answers, one per cell taken
        std::vector<int> columns;
    };
    const Case cases[] = {
        {2, {0, 0, 0, 0}, {0, 3, 2, 1}},  // the first entry, refilled each time from the end
        {2, {3, 2, 1, 0}, {3, 2, 1, 0}},  // always the last free one
        {2, {1, 0, 1, 0}, {1, 0, 3, 2}},
        {0, {9, -4, 9, 9}, {3, 0, 1, 2}},  // a draw out of range takes the nearest free entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << c.row << ", first draw " << c.draws[0]);
        CharBoard b(5, 4);
        b.planTargetLocater(c.row);
        EXPECT_EQ(b.slotSize(), 4);
        EXPECT_EQ(b.indexes(), (std::vector<int>{c.row * 4, c.row * 4 + 1, c.row * 4 + 2, c.row * 4 + 3}));
        std::vector<int> columns;
        std::vector<int> asked;
        for (int d : c.draws) {
            const std::optional<Slot> slot = b.getAvailableCell([&](int n) {
                asked.push_back(n);
                return d;
            });
            ASSERT_TRUE(slot);
            EXPECT_EQ(slot->row, c.row);
            columns.push_back(slot->column);
            EXPECT_TRUE(b.place(slot->row, slot->column, 'A'));
        }
        EXPECT_EQ(columns, c.columns);
        // The draw is asked to choose among the cells still free: 4, then 3, 2, 1.
        EXPECT_EQ(asked, (std::vector<int>{4, 3, 2, 1}));
        EXPECT_EQ(b.slotSize(), 0);
        EXPECT_EQ(rowsOf(b)[std::size_t(c.row)], "AAAA");
        // A fifth draw breaks the per-row limit: refused, never an entry outside the list.
        EXPECT_FALSE(b.getAvailableCell([](int) { return 0; }));
    }
}

TEST(BoardTest, TheDrawnEntrySwapsPlacesWithTheLastFreeOne) {
    CharBoard b(20, 8);
    b.planTargetLocater(9);
    const std::tuple<int, Slot, std::vector<int>> steps[] = {
        {2, {9, 2}, {72, 73, 79, 75, 76, 77, 78, 74}},
        {0, {9, 0}, {78, 73, 79, 75, 76, 77, 72, 74}},
        {5, {9, 5}, {78, 73, 79, 75, 76, 77, 72, 74}},  // the last free entry stays where it is
    };
    for (const auto& [k, slot, after] : steps) {
        EXPECT_EQ(b.getAvailableCell([k = k](int) { return k; }), slot);
        EXPECT_EQ(b.indexes(), after);
    }
    EXPECT_EQ(b.slotSize(), 5);
    // A new plan starts the row afresh.
    b.planTargetLocater(10);
    EXPECT_EQ(b.slotSize(), 8);
    EXPECT_EQ(b.indexes(), (std::vector<int>{80, 81, 82, 83, 84, 85, 86, 87}));
}

// ---------------------------------------------------------------------------------------------
// The advance and the bottom row

TEST(BoardTest, TheAdvanceMovesEveryLiveOccupantOneRowDownAndReportsWhatLeavesTheBoard) {
    struct Case {
        const char* what;
        std::vector<std::string> before;  // row 0 first
        std::vector<std::string> after;
        std::string offTheBoard;  // reported below the board, in walk order
    };
    const Case cases[] = {
        {"one row down", {"...", ".A.", "..b"}, {".A.", "..b", "..."}, ""},
        {"the top row empties", {"...", "...", "CDe"}, {"...", "CDe", "..."}, ""},
        {"a column stack", {"A..", "B..", "C.."}, {"B..", "C..", "..."}, "A"},
        {"row 0 keeps its entry when nothing comes down", {"Ab.", "...", "..."}, {"Ab.", "...", "..."}, "Ab"},
        {"the one from row 1 takes row 0's place", {"aB.", "C.d", "..."}, {"CBd", "...", "..."}, "aB"},
        {"a gone occupant neither moves nor is reported", {"#..", ".~.", "#.A"}, {"...", "..A", "..."}, ""},
        {"one coming down takes a gone one's place", {"...", "#..", "E.."}, {"...", "E..", "..."}, ""},
        {"an empty board", {"...", "...", "..."}, {"...", "...", "..."}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CharBoard b = boardOf(c.before);
        std::string off;
        std::vector<std::tuple<char, int, int>> moves;
        b.moveAllOneStepForward([&](char o, int row, int column) {
            moves.emplace_back(o, row, column);
            if (row == CharBoard::kBelowTheBoard) off += o;
            // Reported where it now stands (or, off the board, in the column it left).
            EXPECT_EQ(b.at(row < 0 ? 0 : row, column) ? *b.at(row < 0 ? 0 : row, column) : '.', o);
        });
        EXPECT_EQ(rowsOf(b), c.after);
        EXPECT_EQ(off, c.offTheBoard);
        // Each live occupant is reported once, one row lower than it stood.
        for (const auto& [o, row, column] : moves) {
            const std::string& was = c.before[std::size_t(row + 1)];
            EXPECT_EQ(was[std::size_t(column)], o) << o;
        }
    }
}

TEST(BoardTest, OnlyABrickStandingInRowZeroAtTheAdvanceEndsTheGame) {
    // The game-over area lies one row below row 0: a brick reaches it at the advance exactly when
    // it stood in row 0, and the lowest brick row says so beforehand.
    struct Case {
        std::vector<std::string> board;
        bool gameOver;
    };
    const Case cases[] = {
        {{"..A", "...", "..."}, true},  {{"a.b", "...", "..."}, false},  // pick-ups slide off and vanish
        {{"...", "A..", "..."}, false},                                  // one row above: next round's problem
        {{"#..", "A..", "..."}, false},                                  // a gone brick is not there
        {{"b.A", "BC.", "..."}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.board[0] + "/" + c.board[1]);
        CharBoard b = boardOf(c.board);
        EXPECT_EQ(b.lastRow(isBrick) == 0, c.gameOver);
        bool brickOff = false;
        b.moveAllOneStepForward([&](char o, int row, int) {
            if (row == CharBoard::kBelowTheBoard && isBrick(o)) brickOff = true;
        });
        EXPECT_EQ(brickOff, c.gameOver);
    }
}

// ---------------------------------------------------------------------------------------------
// Clearing a row

TEST(BoardTest, LastRowCleanTakesEveryBrickOfTheLowestBrickRowInColumnOrder) {
    struct Case {
        const char* what;
        std::vector<std::string> before;
        int row;
        std::string killed;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"pick-ups only", {"a..", ".b.", "..."}, -1, "", {"a..", ".b.", "..."}},
        {"an empty board", {"...", "...", "..."}, -1, "", {"...", "...", "..."}},
        {"pick-ups in the row stay", {"a..", "...", "BcD", "E.."}, 2, "BD", {"a..", "...", ".c.", "E.."}},
        {"a gone brick does not count", {"#..", ".A#", "B.."}, 1, "A", {"...", "...", "B.."}},
        {"row 0", {"ABC", "D.."}, 0, "ABC", {"...", "D.."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CharBoard b = boardOf(c.before);
        std::string killed;
        const int row = b.LastRowClean(isBrick, [&](char o) {
            killed += o;
            // The cell is empty by the time the brick is killed.
            for (int col = 0; col < b.columnCount(); ++col) EXPECT_NE(b.at(c.row, col) ? *b.at(c.row, col) : '.', o);
        });
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(killed, c.killed);
        EXPECT_EQ(rowsOf(b), c.after);
    }
}

// ---------------------------------------------------------------------------------------------
// Bounds

TEST(BoardTest, CellsOutsideTheGridAreNeverTouched) {
    CharBoard b(3, 2);
    const Slot outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {3, 2}, {-1, -1}};
    for (const Slot s : outside) {
        SCOPED_TRACE(::testing::Message() << s.row << "," << s.column);
        EXPECT_FALSE(b.isInsideGrid(s.row, s.column));
        EXPECT_FALSE(b.place(s.row, s.column, 'A'));
        EXPECT_EQ(b.at(s.row, s.column), nullptr);
        b.clear(s.row, s.column);
    }
    EXPECT_EQ(rowsOf(b), (std::vector<std::string>{"..", "..", ".."}));

    // A planned row above the grid draws its cells; placing them is refused.
    b.planTargetLocater(3);
    const std::optional<Slot> above = b.getAvailableCell([](int) { return 0; });
    ASSERT_TRUE(above);
    EXPECT_EQ(above->row, 3);
    EXPECT_FALSE(b.place(above->row, above->column, 'A'));

    // The corners are inside; clear empties a cell.
    EXPECT_TRUE(b.place(2, 1, 'A'));
    EXPECT_TRUE(b.place(0, 0, 'B'));
    EXPECT_EQ(rowsOf(b), (std::vector<std::string>{"B.", "..", ".A"}));
    b.clear(2, 1);
    EXPECT_EQ(b.at(2, 1), nullptr);

    // No grid, or a size below zero: nothing inside, nothing to draw, and the rules still hold.
    for (CharBoard none : {CharBoard{}, CharBoard(-2, -5), CharBoard(4, 0)}) {
        EXPECT_EQ(none.columnCount(), 0);
        EXPECT_FALSE(none.isInsideGrid(0, 0));
        none.planTargetLocater(0);
        EXPECT_EQ(none.slotSize(), 0);
        EXPECT_FALSE(none.getAvailableCell([](int) { return 0; }));
        none.moveAllOneStepForward([](char, int, int) { ADD_FAILURE() << "nothing to move"; });
        EXPECT_EQ(none.LastRowClean(isBrick, [](char) { ADD_FAILURE() << "nothing to kill"; }), -1);
    }
}

}  // namespace
