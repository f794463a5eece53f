#pragma once
// LevelDraft: a daily level while it is being edited. Rows in the order they come into the board
// (row 0 is on the board first, at the bottom), each ten places wide, plus the ball count, the rows
// on the board at the start and the rows in all. Every change can be undone and redone.
//
// Written in the exact level format: the cells row by row, the k-th row labelled kFirstRowLabel + k
// (as the generator labels them, so the first rows stand where the game places a day's start), a
// brick's counter as its score, a pick-up's score 0. A row is a run of cells with one label, so an
// empty row is no row in the file: the game brings the next row in instead (the check's note on
// totalRowCount says so). A level read in takes its rows from those runs, as the game does.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "daily/daily_level_check.h"
#include "foundation/board_records.h"

namespace rowfall {

class LevelDraft {
  public:
    static constexpr int kColumns = 10;
    static constexpr int kFirstRowLabel = 6;
    static constexpr int kMaxRows = 1'000;
    static constexpr int kMaxCounter = 99'999;
    static constexpr int kMaxBalls = 999;
    static constexpr std::size_t kUndoDepth = 500;

    struct Cell {
        std::string type;  // a kind name (brick shape or pick-up)
        int counter = 0;   // bricks only
        bool operator==(const Cell&) const = default;
    };
    using Row = std::array<std::optional<Cell>, kColumns>;

    /// Every kind the game knows: the seven brick shapes, then the seven pick-ups.
    [[nodiscard]] static const std::vector<std::string>& kinds();
    [[nodiscard]] static bool isBrick(std::string_view type);

    LevelDraft();
    /// A draft of `level` (as the game would read it: cells it would drop are not taken).
    explicit LevelDraft(const GameSave& level);

    [[nodiscard]] int rowCount() const { return static_cast<int>(rows_.size()); }
    [[nodiscard]] const Row& row(int r) const { return rows_.at(static_cast<std::size_t>(r)); }
    [[nodiscard]] const std::optional<Cell>& at(int r, int c) const;
    [[nodiscard]] int ballCount() const { return ballCount_; }
    [[nodiscard]] int initialRows() const { return initialRows_; }
    [[nodiscard]] int totalRows() const { return totalRows_; }

    // Edits; each is one step of undo. Out-of-range places are ignored; a row beyond the last
    // makes the rows up to it (up to kMaxRows).
    void paint(int r, int c, const std::string& type, int counter);
    void erase(int r, int c);
    /// Paints every place on the straight line between two places, as one step.
    void paintLine(int r0, int c0, int r1, int c1, const std::string& type, int counter);
    void eraseLine(int r0, int c0, int r1, int c1);
    /// Puts a copy of row `r` right after it (later rows move one up).
    void duplicateRow(int r);
    void insertRow(int r);
    void deleteRow(int r);
    void setBallCount(int n);
    void setInitialRows(int n);
    void setTotalRows(int n);

    /// Groups the next edits into one undo step until endStroke() (a drag of the mouse).
    void beginStroke();
    void endStroke();

    [[nodiscard]] bool canUndo() const { return !undo_.empty(); }
    [[nodiscard]] bool canRedo() const { return !redo_.empty(); }
    bool undo();
    bool redo();

    [[nodiscard]] GameSave toGameSave() const;
    /// The level file's text (one line, as the game writes its records).
    [[nodiscard]] std::string toText() const;
    /// The checker's verdict on this level, by the game's rules.
    [[nodiscard]] DailyLevelCheck check() const { return CheckDailyLevel(toText()); }

    bool operator==(const LevelDraft& o) const {
        return rows_ == o.rows_ && ballCount_ == o.ballCount_ && initialRows_ == o.initialRows_ &&
               totalRows_ == o.totalRows_;
    }

  private:
    struct State {
        std::vector<Row> rows;
        int ballCount = 0, initialRows = 0, totalRows = 0;
    };
    [[nodiscard]] State state() const { return {rows_, ballCount_, initialRows_, totalRows_}; }
    void restore(const State& s);
    /// Remembers the state before an edit (once per stroke).
    void remember();
    bool ensureRow(int r);
    void set(int r, int c, std::optional<Cell> cell);

    std::vector<Row> rows_;
    int ballCount_ = 50;
    int initialRows_ = 5;
    int totalRows_ = 5;
    std::vector<State> undo_;
    std::vector<State> redo_;
    bool inStroke_ = false;
    bool strokeRemembered_ = false;
};

}  // namespace rowfall
