#pragma once
// DailyChallenge: the state of the daily level being played, owned by the daily game manager.
#include "foundation/board_records.h"

namespace rowfall {

struct DailyChallenge {
    /// The day's level: ball count, initial and total row counts, the cells row by row.
    GameSave game;
    /// Index into game.cells of the first cell not yet placed on the board.
    int nextSpawnCellIndex = 0;
    /// Rows of the level still to come into the board.
    int remainingRowCount = 0;
};

}  // namespace rowfall
