#pragma once
// The simulator's tables: games.csv (one row per game) and levels.csv (per strategy and level
// reached: how many games were still alive and what their boards held). Plain comma-separated
// text with a header line; no field ever holds a comma, a quote or a line break.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rowfall::sim {

/// The board when a level's aim began, as the bot reports it.
struct LevelSample {
    int level = 0;
    int balls = 0;
    int brickPoints = 0;
    int rows = 0;
};

/// One game: the columns of games.csv, in order, and the per-level samples behind levels.csv.
struct GameRow {
    std::uint64_t seed = 0;
    std::string strategy;
    std::string mode = "normal";
    std::string day;  // ddMMyyyy in daily mode, else empty
    int finalLevel = 0;
    int score = 0;
    int shots = 0;
    int balls = 0;
    int stars = 0;
    int pickupsBall = 0;
    int pickupsStar = 0;
    int pickupsLine = 0;
    int pickupsGuard = 0;
    int pickupsMirror = 0;
    int boosters = 0;
    int continues = 0;
    std::string cause;  // bottom, won, max-level, frame-limit
    std::int64_t frames = 0;
    double wallSeconds = 0.0;
    std::vector<LevelSample> levels;  // not a column: levels.csv sums them
};

/// The header of games.csv.
[[nodiscard]] const std::vector<std::string>& gameColumns();
/// The header of levels.csv.
[[nodiscard]] const std::vector<std::string>& levelColumns();

/// A game from the JSON report `rowfall --autoplay ... --report FILE` writes; nullopt if the text
/// is not such a report.
[[nodiscard]] std::optional<GameRow> gameFromReport(const std::string& json);

void writeGameHeader(std::ostream& out);
void writeGameRow(std::ostream& out, const GameRow& g);

/// One row of levels.csv.
struct LevelRow {
    std::string strategy;
    int level = 0;
    int gamesAlive = 0;
    double meanBalls = 0.0;
    double meanBrickPoints = 0.0;
    double meanRows = 0.0;
};
/// Per strategy and level, from the games' samples: games that reached the level and their means.
[[nodiscard]] std::vector<LevelRow> levelRows(const std::vector<GameRow>& games);
void writeLevels(std::ostream& out, const std::vector<LevelRow>& rows);

/// games.csv read back (without the level samples); nullopt with `error` set if it is not one.
[[nodiscard]] std::optional<std::vector<GameRow>> readGames(const std::filesystem::path& file, std::string& error);
[[nodiscard]] std::optional<std::vector<LevelRow>> readLevels(const std::filesystem::path& file, std::string& error);

/// The games of each strategy, strategies in name order.
[[nodiscard]] std::map<std::string, std::vector<GameRow>> byStrategy(const std::vector<GameRow>& games);

}  // namespace rowfall::sim
