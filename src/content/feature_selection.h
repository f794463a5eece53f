#pragma once
// FeatureSelection: picks the kind of each pick-up of a new row, by fixed weights.
//
//   FeatureStar 10, FeatureGuard 20, FeatureMirror 20, FeatureHorizontal 10, FeatureVertical 10,
//   FeatureCross 5 — the same at every level. FeatureBall is never picked: callers place it themselves.
#include <vector>

#include "content/item.h"

namespace rowfall {

class FeatureSelection {
  public:
    /// Builds the table and its cumulative values once; the level is accepted and not consulted.
    explicit FeatureSelection(int level);

    /// Adds `item` under its own type; a kind already present is refused (logged).
    void Add(Item item);
    /// Builds dictNormalized and cumulatives from dict. Run once, by the constructor.
    void Configure();

    /// The entry whose cumulative value is the first at or above `random`; null above the last one.
    /// The result is the picker's own entry: its weight is the cumulative value, only its type matters.
    [[nodiscard]] const Item* GetNew(float random) const;
    /// Draws a uniform value in [0, 1] from rf::rng() and picks with it.
    [[nodiscard]] const Item& GetNew() const;

    void PrintCumulatives() const;

    ItemTable dict;
    ItemTable dictNormalized;
    std::vector<Item> cumulatives;
};

}  // namespace rowfall
