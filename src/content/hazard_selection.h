#pragma once
// HazardSelection: picks the shape of each brick of a new row.
//
//   Square 10 always; above level 200 also LTriangle, LTTriangle, RTriangle, RTTriangle, 10 each.
// The level counts only at construction: a picker built at level 200 or below keeps giving squares.
#include <vector>

#include "content/item.h"

namespace rowfall {

class HazardSelection {
  public:
    explicit HazardSelection(int level);

    /// Builds dictNormalized and cumulatives from dict. Run once, by the constructor.
    void Configure();

    /// The entry whose cumulative value is the first at or above `random`; null above the last one.
    [[nodiscard]] const Item* GetNew(float random) const;
    /// Draws a uniform value in [0, 1] from rf::rng() and picks with it.
    [[nodiscard]] const Item& GetNew() const;

    void PrintCumulativeHazards() const;

    static constexpr int kTriangleLevel = 200;  // triangles join above this level

    ItemTable dict;
    ItemTable dictNormalized;
    std::vector<Item> cumulatives;

  private:
    void add(Item item);
};

}  // namespace rowfall
