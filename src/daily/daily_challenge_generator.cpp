/*
 * Builds random levels and writes each as JSON text under its day key. GenerateYear walks the
 * calendar and calls GenerateOneGame, which resets `game` and the start level; Generate then runs
 * Build and writes the LevelText of the result. Build makes one row per pass: planTargetLocater
 * fills a pool of free cells, and SpawnWaves uses it up through InitAndAddTemplate and
 * getAvailableCell. All of them share the member state, so `game.totalRowCount` and `currentLevel`
 * must be set before Build, and the pool must be planned before each SpawnWaves.
 */
#include "daily/daily_challenge_generator.h"

#include <algorithm>

#include "content/item.h"
#include "foundation/utility.h"
#include "platform/core/date.h"
#include "platform/core/random.h"
#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "platform/store/files.h"

namespace rowfall {

namespace {
constexpr int kBallCount = 100;
constexpr int kInitialSpawnRowCount = 5;
constexpr int kTotalRowCount = 35;
constexpr int kStartLevel = 100;
}  // namespace

bool DailyChallengeGenerator::GenerateAll() { return GenerateYear(kYear, kDaysFolder); }

bool DailyChallengeGenerator::GenerateYear(int year, std::string_view folder) {
    // A folder that cannot be created ends the run before any level is built; a single day that
    // fails below does not.
    if (!folder.empty() && !rf::files::createFolder(folder)) {
        rf::log::error("DailyChallengeGenerator: could not create the folder '{}'", folder);
        return false;
    }
    bool allWritten = true;
    for (rf::Date date(year, 1, 1); date.year() == year; date = date.addDays(1)) {
        const std::string key = date.format(AG::DayFormat());
        const std::string filename = folder.empty() ? key : rf::files::join(folder, key);
        rf::log::debug("day:{}", filename);
        // The call stands to the left of &&, so a day is still generated after an earlier one
        // failed.
        allWritten = GenerateOneGame(filename) && allWritten;
        if (date.month() == 12 && date.day() == 31) break;  // the calendar's last day stops there
    }
    return allWritten;
}

bool DailyChallengeGenerator::GenerateOneGame(const std::string& filename) {
    game = GameSave{};
    game.ballCount = kBallCount;
    game.initialSpawnRowCount = kInitialSpawnRowCount;
    game.totalRowCount = kTotalRowCount;
    currentLevel = kStartLevel;
    return Generate(filename);
}

// Keys and their order have to match Utility::ToJson, because either path can produce a file. A
// field added to that output must be added here too.
std::string DailyChallengeGenerator::LevelText(const GameSave& level) {
    // The same text as Utility::ToJson, written directly: the general writer builds a JSON tree
    // first, which is most of a year's generation time. Kind names are plain words; anything that
    // would need escaping goes the general way.
    const auto plain = [](const std::string& t) {
        return std::all_of(t.begin(), t.end(),
                           [](unsigned char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; });
    };
    // One name that needs escaping sends the whole level through ToJson, so a text never mixes the
    // two writers.
    for (const CellData& c : level.cells)
        if (!plain(c.entity) || !plain(c.type)) return Utility::ToJson(level);
    std::string out;
    // An estimate that avoids regrowth, not a limit: 210 cells reserve 96 + 210 * 72 = 15,216
    // bytes.
    out.reserve(96 + level.cells.size() * 72);
    // Writes "key":value without a comma; the caller places the separators.
    const auto number = [&out](const char* key, int value) {
        out += '"';
        out += key;
        out += "\":";
        out += std::to_string(value);
    };
    out += '{';
    number("ballCount", level.ballCount);
    out += ',';
    number("level", level.level);
    out += ',';
    number("initialSpawnRowCount", level.initialSpawnRowCount);
    out += ',';
    number("totalRowCount", level.totalRowCount);
    out += ",\"cells\":[";
    for (std::size_t i = 0; i < level.cells.size(); ++i) {
        const CellData& c = level.cells[i];
        if (i > 0) out += ',';
        out += "{\"entity\":\"";
        out += c.entity;
        out += "\",\"type\":\"";
        out += c.type;
        out += "\",";
        number("score", c.score);
        out += ',';
        number("row", c.row);
        out += ',';
        number("column", c.column);
        out += '}';
    }
    out += "]}";
    return out;
}

bool DailyChallengeGenerator::Generate(const std::string& filename) {
    Build();
    // A year of levels is regenerable output: each file is still replaced atomically, but without
    // waiting for the disk after each of the 366 (that wait is most of the time otherwise).
    if (!rf::files::writeAllText(filename, LevelText(game), rf::files::Durability::Batch)) {
        rf::log::error("DailyChallengeGenerator: could not write '{}'", filename);
        return false;
    }
    return true;
}

void DailyChallengeGenerator::Build() {
    // A level of 100 holds only squares; the pick-up weights are the same at every level.
    if (!hazardSelection) hazardSelection.emplace(currentLevel);
    // Both selections are made on the first build and kept for the levels that follow.
    if (!featureSelection) featureSelection.emplace(currentLevel);
    targetStartIndex = 7;
    columnCount = AG::CONF::DailyChallenge::COLUMN_COUNT;
    spawnRowCount = 1;
    hazardCount = 4;
    featureCount = 1;
    // With 35 rows the grid has 42. The start index runs from 7 to 41 and fills row start - 1, so
    // the last row used is 40 and stays inside.
    rowCount = game.totalRowCount + 7;
    matrix.assign(static_cast<std::size_t>(rowCount), std::vector<CellData>(static_cast<std::size_t>(columnCount)));
    // Six per row is the most SpawnWaves adds: one ball, four bricks and one extra pick-up.
    game.cells.reserve(static_cast<std::size_t>(game.totalRowCount) * 6);
    for (int i = 0; i < game.totalRowCount; ++i) {
        planTargetLocater(targetStartIndex);
        SpawnWaves();
        ++currentLevel;
        ++targetStartIndex;
    }
}

void DailyChallengeGenerator::planTargetLocater(int start) {
    const int n = columnCount * spawnRowCount;
    indexes.resize(static_cast<std::size_t>(n));
    // A cell is stored as row * columnCount + column. Start 7 on 10 columns gives 60 to 69, which
    // is row 6.
    for (int i = 0; i < n; ++i) indexes[static_cast<std::size_t>(i)] = columnCount * (start - 1) + i;
    slotSize = n;
}

Slot DailyChallengeGenerator::getAvailableCell() {
    // Also keeps the draw from an empty range and the division below from a zero column count.
    if (slotSize <= 0 || columnCount <= 0) {
        rf::log::error("DailyChallengeGenerator: no free cell left in the planned row");
        return {-1, -1};
    }
    const int a = rf::rng().range(0, slotSize);
    const int n = indexes[static_cast<std::size_t>(a)];
    // The drawn cell is swapped behind the shrinking end, so it cannot be drawn again. From 60 to
    // 69, a draw of index 3 takes 63, puts 69 in its place and leaves nine cells; 63 becomes row
    // 6, column 3.
    std::swap(indexes[static_cast<std::size_t>(a)], indexes[static_cast<std::size_t>(slotSize - 1)]);
    --slotSize;
    return {n / columnCount, n % columnCount};
}

// Takes five or six of the row's ten cells. They are appended in placement order, not by column,
// but cells of one row stay adjacent in the level, which DailyChallengeGM relies on to tell rows
// apart.
void DailyChallengeGenerator::SpawnWaves() {
    const int L = currentLevel;
    levelTargetCount += hazardCount;
    InitAndAddTemplate(std::string(AG::Features::FeatureBall));
    for (int i = 0; i < hazardCount; ++i) {
        CellData brick(hazardSelection->GetNew());
        // At level 105 the four bricks get 105, 210, 105, 210; at 104 all get 104.
        brick.score = ((i == 1 || i == 3) && L % 5 == 0) ? 2 * L : L;
        levelTotalTargetScore += brick.score;
        InitAndAddTemplate(std::move(brick));
    }
    // The upper bound is excluded, so a featureCount of 1 gives zero or one extra pick-up.
    const int extra = rf::rng().range(0, featureCount + 1);
    for (int i = 0; i < extra; ++i) InitAndAddTemplate(featureSelection->GetNew().type);
}

// The other two overloads only make a CellData and end up here. Without a free slot the cell comes
// back unplaced and is not added to the level.
CellData DailyChallengeGenerator::InitAndAddTemplate(CellData cell) {
    const Slot slot = getAvailableCell();
    if (slot.row < 0 || slot.row >= rowCount || slot.column < 0 || slot.column >= columnCount) return cell;
    cell.row = slot.row;
    cell.column = slot.column;
    matrix[static_cast<std::size_t>(slot.row)][static_cast<std::size_t>(slot.column)] = cell;
    game.AddCell(cell);
    return cell;
}

CellData DailyChallengeGenerator::InitAndAddTemplate(const std::string& feature) {
    return InitAndAddTemplate(CellData(std::string_view(feature)));
}

CellData DailyChallengeGenerator::InitAndAddTemplate(const Item& target) {
    return InitAndAddTemplate(CellData(target));
}

void DailyChallengeGenerator::OpenDailyChallenge() { engine().loadScene(AG::Scenes::DailyChallenge); }

}  // namespace rowfall
