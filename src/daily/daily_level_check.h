#pragma once
// The level checker: reads a daily level with exactly the game's rules (ReadDailyLevel) and says
// what the game would refuse, drop or change, with the figures a publisher looks at: the rows, the
// balls and a difficulty (brick points over balls). Used by `rowfall-levels check`, by
// `rowfall-levels serve` at start-up and by the level editor before it saves.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "daily/daily_level.h"

namespace rowfall {

/// Files above this are refused: the game downloads no more (and the host serves no more).
inline constexpr std::size_t kMaxDailyLevelBytes = std::size_t{1} << 20;

struct DailyLevelCheck {
    DailyLevelReport report;
    std::optional<GameSave> level;  // what the game would play; empty when refused
    int rows = 0;                   // rows in the cells as the game reads them (runs of one row label)
    std::int64_t brickPoints = 0;   // all counters of the kept bricks
    /// Notes that do not stop the level (the game copes) but that a publisher wants to know.
    std::vector<std::string> notes;

    [[nodiscard]] bool fine() const { return report.fine(); }
    [[nodiscard]] double difficulty() const;
    /// One line of figures, then one line per refusal, drop, change and note ("  " in front).
    [[nodiscard]] std::string describe() const;
    /// The first problem in a sentence, for a message on screen; empty when fine.
    [[nodiscard]] std::string firstProblem() const;
};

[[nodiscard]] DailyLevelCheck CheckDailyLevel(std::string_view text);

}  // namespace rowfall
