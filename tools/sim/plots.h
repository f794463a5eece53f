#pragma once
// The pictures a designer looks at, drawn with PLplot (cairo drivers) as PNG and SVG: the
// distribution of final levels, the survival curve, the difficulty curve and, for daily runs, the
// win rate per day of the year. Each picture overlays one line per run (a strategy, or the two
// sides of a comparison).
#include <filesystem>
#include <string>
#include <vector>

#include "sim/game_table.h"

namespace rowfall::sim {

/// One run as the pictures see it: its label, its games and its per-level rows.
struct PlotRun {
    std::string label;
    std::vector<GameRow> games;
    std::vector<LevelRow> levels;
};

/// Writes final_levels, survival and difficulty (and, if any game is daily, daily_win_rate), each
/// as .png and .svg, into `folder` (made if missing). The names of the files written, or an empty
/// list with `error` set.
[[nodiscard]] std::vector<std::string> drawPictures(const std::vector<PlotRun>& runs,
                                                    const std::filesystem::path& folder, std::string& error);

}  // namespace rowfall::sim
