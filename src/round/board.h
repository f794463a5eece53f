#pragma once
// Board: the grid of the game board as plain data and rules. It knows which occupant stands in
// which cell, plans the free cells of the row being filled and draws them without replacement,
// moves every occupant one row down after a round, and finds and clears the lowest row of bricks.
//
// It knows nothing of scenes: the game stores handles to its scene objects in it, a simulation or
// a test plain values. What a move or a clear means for an occupant (a slide, a burst, a score) is
// the caller's, told through the callbacks. Row 0 is the lowest row, next to the launch line.
//
// Sections: cells, the free-cell draw, the advance, clearing a row.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/slot.h"

namespace rowfall {

/// `Occupant` is default-constructible (the empty cell) and movable; `IsLive`, a function object
/// `bool(const Occupant&)`, tells whether one still stands (an occupant that is gone counts as an
/// empty cell everywhere the board looks).
template <class Occupant, class IsLive>
class Board {
  public:
    using Matrix = std::vector<std::vector<Occupant>>;
    /// The row an advance reports for an occupant that slides out of row 0: off the board. A brick
    /// there is in the game-over area.
    static constexpr int kBelowTheBoard = -1;

    /// No grid yet (0 x 0).
    Board() = default;
    /// An empty grid; a negative size counts as 0.
    Board(int rowCount, int columnCount)
        : rowCount_(std::max(rowCount, 0)),
          columnCount_(std::max(columnCount, 0)),
          matrix_(index(rowCount_), std::vector<Occupant>(index(columnCount_))),
          indexes_(index(columnCount_), 0) {}

    // ------------------------------------------------------------------------------------ cells
    [[nodiscard]] int rowCount() const { return rowCount_; }
    [[nodiscard]] int columnCount() const { return columnCount_; }
    /// matrix()[row][column]: what was put in a cell. Read cells through at(), which knows which
    /// occupants are gone.
    [[nodiscard]] const Matrix& matrix() const { return matrix_; }
    [[nodiscard]] bool isInsideGrid(int row, int column) const {
        return row >= 0 && row < rowCount_ && column >= 0 && column < columnCount_;
    }
    /// The live occupant of a cell; null when the cell is empty, its occupant gone, or outside.
    [[nodiscard]] const Occupant* at(int row, int column) const {
        if (!isInsideGrid(row, column)) return nullptr;
        const Occupant& o = cell(row, column);
        return IsLive{}(o) ? &o : nullptr;
    }
    /// Puts an occupant in a cell, over whatever stood there; false (nothing changes) outside.
    bool place(int row, int column, Occupant occupant) {
        if (!isInsideGrid(row, column)) return false;
        cell(row, column) = std::move(occupant);
        return true;
    }
    /// Empties a cell; one outside the grid is left alone.
    void clear(int row, int column) {
        if (isInsideGrid(row, column)) cell(row, column) = Occupant{};
    }

    // ------------------------------------------------------------------------ the free-cell draw
    /// The free-cell list of the row being filled: row * columnCount + column per entry; the first
    /// slotSize() entries are still free.
    [[nodiscard]] const std::vector<int>& indexes() const { return indexes_; }
    [[nodiscard]] int slotSize() const { return slotSize_; }
    /// The free-cell list holds every cell of row `targetStartIndex` (which may lie above the grid:
    /// the caller checks each drawn cell).
    void planTargetLocater(int targetStartIndex) {
        indexes_.resize(index(columnCount_));
        for (int i = 0; i < columnCount_; ++i) indexes_[index(i)] = targetStartIndex * columnCount_ + i;
        slotSize_ = columnCount_;
    }
    /// A free cell of the planned row, drawn without replacement: `draw(n)` picks one of the n free
    /// entries (an int in [0, n)). The drawn entry swaps places with the last free one. None when
    /// the row has no free cell left.
    template <class Draw>
    [[nodiscard]] std::optional<Slot> getAvailableCell(Draw&& draw) {
        if (slotSize_ <= 0 || columnCount_ <= 0) return std::nullopt;
        const int k = std::clamp(static_cast<int>(draw(slotSize_)), 0, slotSize_ - 1);
        const int v = indexes_[index(k)];
        indexes_[index(k)] = indexes_[index(slotSize_ - 1)];
        indexes_[index(slotSize_ - 1)] = v;
        --slotSize_;
        return Slot{v / columnCount_, v % columnCount_};
    }

    // ------------------------------------------------------------------------------ the advance
    /// Every live occupant one row down: rows from 0 upward, columns from 0 upward within a row, so
    /// each row is empty before the row above moves into it. `moved(occupant, row, column)` hears
    /// of each, with its new row. One in row 0 is reported at kBelowTheBoard but keeps its entry in
    /// row 0 until the occupant coming down from row 1 of its column takes the place.
    template <class Moved>
    void moveAllOneStepForward(Moved&& moved) {
        for (int i = 0; i < rowCount_; ++i) {
            for (int j = 0; j < columnCount_; ++j) {
                if (!IsLive{}(cell(i, j))) continue;
                if (i == 0) {
                    moved(std::as_const(cell(i, j)), kBelowTheBoard, j);
                    continue;
                }
                cell(i - 1, j) = std::exchange(cell(i, j), Occupant{});
                moved(std::as_const(cell(i - 1, j)), i - 1, j);
            }
        }
    }

    // ---------------------------------------------------------------------------- clearing a row
    /// The lowest row holding a live occupant that `isBrick` accepts, or -1.
    template <class IsBrick>
    [[nodiscard]] int lastRow(IsBrick&& isBrick) const {
        for (int i = 0; i < rowCount_; ++i)
            for (int j = 0; j < columnCount_; ++j)
                if (const Occupant* o = at(i, j); o && isBrick(*o)) return i;
        return -1;
    }
    /// Every brick of the lowest row holding one leaves the board in column order: its cell is
    /// emptied, then `kill(occupant)`. The row's other occupants stay. Returns the row, or -1 (and
    /// nothing changes) when no row holds a brick.
    template <class IsBrick, class Kill>
    int LastRowClean(IsBrick&& isBrick, Kill&& kill) {
        const int row = lastRow(isBrick);
        if (row < 0) return row;
        for (int j = 0; j < columnCount_; ++j) {
            if (const Occupant* o = at(row, j); !o || !isBrick(*o)) continue;
            Occupant taken = std::exchange(cell(row, j), Occupant{});
            kill(taken);
        }
        return row;
    }

  private:
    static std::size_t index(int n) { return static_cast<std::size_t>(n); }
    Occupant& cell(int row, int column) { return matrix_[index(row)][index(column)]; }
    const Occupant& cell(int row, int column) const { return matrix_[index(row)][index(column)]; }

    int rowCount_ = 0;
    int columnCount_ = 0;
    Matrix matrix_;
    std::vector<int> indexes_;
    int slotSize_ = 0;
};

}  // namespace rowfall
