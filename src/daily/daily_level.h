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
//
// The level checker (rowfall-levels check, the editor's SAVE) reads through this same function
// and asks for a DailyLevelReport, so what it reports is exactly what the game does.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/board_records.h"

namespace rowfall {

/// More cells than a level can sensibly hold (a generated one has at most 210).
inline constexpr std::size_t kMaxDailyLevelCells = 2'000;

/// What ReadDailyLevel refused, dropped or changed, and why.
struct DailyLevelReport {
    struct Dropped {
        std::size_t index = 0;  // the cell's place in the file's `cells`
        CellData cell;
        std::string why;
    };
    std::string refused;               // not empty: the whole level was refused, for this reason
    std::vector<Dropped> dropped;      // in file order
    std::vector<std::string> clamped;  // numbers brought into range, one text each
    [[nodiscard]] bool fine() const { return refused.empty() && dropped.empty() && clamped.empty(); }
};

[[nodiscard]] std::optional<GameSave> ReadDailyLevel(std::string_view text, std::string* problem = nullptr,
                                                     DailyLevelReport* report = nullptr);

}  // namespace rowfall
