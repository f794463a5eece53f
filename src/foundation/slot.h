#pragma once
// Slot: one cell of the board grid, by row (0 at the bottom) and column.

namespace rowfall {

struct Slot {
    int row = 0;
    int column = 0;
    bool operator==(const Slot&) const = default;
};

}  // namespace rowfall
