#include "daily/daily_level.h"

#include <limits>

#include "foundation/ag.h"
#include "foundation/utility.h"
#include "platform/log/log.h"

namespace rowfall {

std::optional<GameSave> ReadDailyLevel(std::string_view text, std::string* problem) {
    std::string why;
    std::optional<GameSave> level = Utility::FromJson<GameSave>(text, &why);
    if (!level) {
        if (problem) *problem = why;
        return std::nullopt;
    }
    if (level->cells.size() > kMaxDailyLevelCells) {
        if (problem) *problem = "more than " + std::to_string(kMaxDailyLevelCells) + " cells";
        return std::nullopt;
    }
    // Later rows carry row labels beyond the board (they enter at the top), so only the columns
    // and row 0 bound them here, and two cells clash only within one row; each cell is checked
    // again where it is placed.
    GameSave safe = level->sanitized(std::numeric_limits<int>::max(), AG::CONF::DailyChallenge::COLUMN_COUNT,
                                     GameSave::SharedPlace::EachRow);
    std::erase_if(safe.cells, [](const CellData& c) {
        const bool dead = c.entity == AG::Entity::Target && c.score < 1;
        if (dead) rf::log::warn("daily level: brick skipped (counter below 1): {}", c.toString());
        return dead;
    });
    return safe;
}

}  // namespace rowfall
