#pragma once
// A daily level as it arrives from the server or the cache: outside input. ReadDailyLevel turns
// its text into a level the daily game can play safely, or refuses it with the reason.
//
// Refused: text that is not a GameSave (see Utility::FromJson: not JSON, nested too deeply, wrong
// member types, numbers beyond int) and levels of more than kMaxDailyLevelCells cells.
// Repaired with a log line: cells outside the 10-wide board or below row 0, unknown kinds, two
// cells in one place of one row (a row is a run of cells with the same row label: rows that are
// not neighbours may share a label), bricks with a counter below 1 are dropped; the ball count is
// brought into 1..5,000 and the row counts into 0..1,000,000.
#include <optional>
#include <string>
#include <string_view>

#include "foundation/board_records.h"

namespace rowfall {

/// More cells than a level can sensibly hold (a generated one has at most 210).
inline constexpr std::size_t kMaxDailyLevelCells = 2'000;

[[nodiscard]] std::optional<GameSave> ReadDailyLevel(std::string_view text, std::string* problem = nullptr);

}  // namespace rowfall
