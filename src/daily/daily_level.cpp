/*
 * Reads a daily level in three steps: parse the text, let GameSave::sanitized drop or clamp what
 * is out of range, then drop bricks whose counter is below 1. A refusal at the parse or the cell
 * limit returns nothing and fills `problem`; repairs go only to the log and the optional report.
 * The report is worked out by comparing the level as parsed with the repaired copy, so both are
 * kept to the end.
 */
#include "daily/daily_level.h"

#include <algorithm>
#include <limits>

#include "foundation/ag.h"
#include "foundation/utility.h"
#include "platform/log/log.h"

namespace rowfall {

std::optional<GameSave> ReadDailyLevel(std::string_view text, std::string* problem, DailyLevelReport* report) {
    std::string why;
    std::optional<GameSave> level = Utility::FromJson<GameSave>(text, &why);
    if (!level) {
        if (problem) *problem = why;
        if (report) report->refused = "not a board record: " + why;
        return std::nullopt;
    }
    // Tested before the cells are gone through, which bounds the work below. Exactly
    // kMaxDailyLevelCells cells still pass.
    if (level->cells.size() > kMaxDailyLevelCells) {
        const std::string tooMany = "more than " + std::to_string(kMaxDailyLevelCells) + " cells";
        if (problem) *problem = tooMany;
        if (report) report->refused = "too many cells: " + std::to_string(level->cells.size()) + ", " + tooMany;
        return std::nullopt;
    }
    // Later rows carry row labels beyond the board (they enter at the top), so only the columns
    // and row 0 bound them here, and two cells clash only within one row; each cell is checked
    // again where it is placed.
    std::vector<GameSave::Skipped> skipped;
    GameSave safe = level->sanitized(std::numeric_limits<int>::max(), AG::CONF::DailyChallenge::COLUMN_COUNT,
                                     GameSave::SharedPlace::EachRow, &skipped);
    // Which cell of the file each kept cell was, for the report.
    std::vector<std::size_t> origin;
    origin.reserve(safe.cells.size());
    // Walks the file's cells and the skipped ones side by side, which needs `skipped` in ascending
    // index order. With 5 cells and 1 and 3 skipped, origin becomes 0, 2, 4.
    for (std::size_t i = 0, s = 0; i < level->cells.size(); ++i) {
        if (s < skipped.size() && skipped[s].index == i) {
            ++s;
            continue;
        }
        origin.push_back(i);
    }
    std::vector<DailyLevelReport::Dropped> dropped;
    for (const GameSave::Skipped& s : skipped) dropped.push_back({s.index, level->cells[s.index], s.why});
    std::size_t kept = 0;
    for (std::size_t i = 0; i < safe.cells.size(); ++i) {
        const CellData& c = safe.cells[i];
        if (c.entity == AG::Entity::Target && c.score < 1) {
            rf::log::warn("daily level: brick skipped (counter below 1): {}", c.toString());
            dropped.push_back({origin[i], c, "counter below 1"});
            continue;
        }
        // Closes the gaps in place: kept never passes i, so no unread cell is overwritten.
        // Counters 5, 0, 3 leave 5 and 3 in the first two places, and the resize cuts off the
        // rest.
        safe.cells[kept++] = c;
    }
    safe.cells.resize(kept);
    if (report) {
        // The bricks were added after the sanitized cells, so the list is not yet in file order: a
        // skipped cell 4 followed by a brick 2 must become 2, 4.
        std::sort(dropped.begin(), dropped.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
        report->dropped = std::move(dropped);
        const auto clamp = [&](const char* name, int was, int now) {
            if (was != now)
                report->clamped.push_back(std::string(name) + " " + std::to_string(was) + " read as " +
                                          std::to_string(now));
        };
        clamp("ballCount", level->ballCount, safe.ballCount);
        clamp("level", level->level, safe.level);
        clamp("initialSpawnRowCount", level->initialSpawnRowCount, safe.initialSpawnRowCount);
        clamp("totalRowCount", level->totalRowCount, safe.totalRowCount);
        if (level->score && safe.score) clamp("score", *level->score, *safe.score);
        // An emptied launchX also differs from a set one, so this covers both the moved and the
        // dropped value.
        if (level->launchX && safe.launchX != level->launchX)
            report->clamped.push_back(safe.launchX ? "launchX brought onto the board"
                                                   : "launchX is no number; dropped");
    }
    return safe;
}

}  // namespace rowfall
