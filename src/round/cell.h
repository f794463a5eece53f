#pragma once
// Cell: a brick's or pick-up's own record of the grid cell it stands in. The grid writes it when it
// places the object and when the board slides; the grid's matrix is the other half of the same fact.
#include <string>

#include "platform/scene/object.h"

namespace rowfall {

class Cell : public rf::Script<Cell> {
  public:
    int row = 0;
    int column = 0;

    /// "row:<row> column:<column>", for debug lines.
    [[nodiscard]] std::string toString() const {
        return "row:" + std::to_string(row) + " column:" + std::to_string(column);
    }
};

}  // namespace rowfall
