/*
 * Converts board cells, saved boards and checkpoint lists to and from JSON, and brings their
 * values into the ranges the game can use. The private templates do the conversion once for both
 * nlohmann JSON types, and the overloads at the end forward to them. A board goes through two
 * stages: reading takes its numbers as they stand, then sanitized() builds a corrected copy for a
 * given grid size, asking defect() about each cell. A checkpoint list needs no grid size, so it is
 * repaired during the read itself. addCheckpoint(), getLastCheckpoint() and RemoveLastCheckpoint()
 * rely on that list being sorted.
 */
#include "foundation/board_records.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "foundation/ag.h"
#include "foundation/utility.h"
#include "platform/log/log.h"

namespace rowfall {

namespace {

// defect() accepts a brick only if its kind is listed here, so a new shape name must be added or
// its cells are dropped from every sanitized board. Circular belongs here although its constant
// stands in Features.
constexpr std::array kBrickShapes{AG::Hazards::Square,    AG::Features::Circular, AG::Hazards::Triangle,
                                  AG::Hazards::LTriangle, AG::Hazards::RTriangle, AG::Hazards::LTTriangle,
                                  AG::Hazards::RTTriangle};
// Circular is left out on purpose: a cell with entity Feature and type Circular is reported as an
// unknown pick-up kind.
constexpr std::array kPickUpKinds{AG::Features::FeatureBall,     AG::Features::FeatureStar,
                                  AG::Features::FeatureGuard,    AG::Features::FeatureHorizontal,
                                  AG::Features::FeatureVertical, AG::Features::FeatureCross,
                                  AG::Features::FeatureMirror};

template <std::size_t N>
bool contains(const std::array<const char*, N>& names, std::string_view type) {
    // The string_view on the left makes this a comparison of text; two const char* would be
    // compared by address.
    return std::any_of(names.begin(), names.end(), [type](const char* n) { return type == n; });
}

// Ordered JSON keeps members in insertion order, so the order of these assignments is the order in
// the written file.
template <class Json>
void writeCell(Json& j, const CellData& c) {
    j = Json::object();
    j["entity"] = c.entity;
    j["type"] = c.type;
    j["score"] = c.score;
    j["row"] = c.row;
    j["column"] = c.column;
}

// Takes the values as they stand: a row outside the grid or an unknown kind passes here and is
// caught later by defect().
template <class Json>
void readCell(const Json& j, CellData& c) {
    c.entity = record_json::readString(j, "entity");
    c.type = record_json::readString(j, "type");
    c.score = record_json::readInt(j, "score");
    c.row = record_json::readInt(j, "row");
    c.column = record_json::readInt(j, "column");
}

template <class Json>
void writeSave(Json& j, const GameSave& s) {
    j = Json::object();
    j["ballCount"] = s.ballCount;
    j["level"] = s.level;
    j["initialSpawnRowCount"] = s.initialSpawnRowCount;
    j["totalRowCount"] = s.totalRowCount;
    Json cells = Json::array();
    for (const CellData& c : s.cells) {
        Json cell;
        writeCell(cell, c);
        cells.push_back(std::move(cell));
    }
    j["cells"] = std::move(cells);
    // An unset optional writes no key at all, so reading the file back leaves it unset again
    // instead of turning it into 0.
    if (s.score) j["score"] = *s.score;
    if (s.launchX) j["launchX"] = *s.launchX;
}

/// An optional member: absent, or of the wrong kind (logged), it stays unset; the rest of the
/// record still reads.
template <class Json>
std::optional<int> readOptionalInt(const Json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end()) return std::nullopt;
    try {
        return record_json::asInt(*it, key);
    } catch (const RecordError& e) {
        rf::log::warn("board record: {}; ignored", e.what());
        return std::nullopt;
    }
}

template <class Json>
std::optional<float> readOptionalFloat(const Json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end()) return std::nullopt;
    if (!it->is_number()) {
        rf::log::warn("board record: '{}' is not a number; ignored", key);
        return std::nullopt;
    }
    // Read as double first: 1e30 is finite here and ends up as 1e6 through the clamp below, while
    // infinity or NaN is refused.
    const double v = it->template get<double>();
    if (!std::isfinite(v)) {
        rf::log::warn("board record: '{}' is out of range; ignored", key);
        return std::nullopt;
    }
    // Far beyond any board, but inside what a float holds.
    return static_cast<float>(std::clamp(v, -1.0e6, 1.0e6));
}

template <class Json>
void readSave(const Json& j, GameSave& s) {
    s.ballCount = record_json::readInt(j, "ballCount");
    s.level = record_json::readInt(j, "level");
    s.initialSpawnRowCount = record_json::readInt(j, "initialSpawnRowCount");
    s.totalRowCount = record_json::readInt(j, "totalRowCount");
    // The target may already hold cells; without this the ones read would be appended to them.
    s.cells.clear();
    for (const Json& cell : record_json::readArray(j, "cells")) {
        CellData c;
        readCell(cell, c);
        s.cells.push_back(std::move(c));
    }
    s.score = readOptionalInt(j, "score");
    s.launchX = readOptionalFloat(j, "launchX");
}

template <class Json>
void writeCheckpoints(Json& j, const GameCheckpoint& c) {
    j = Json::object();
    j["checkpoints"] = c.checkpoints;
    c.extra.writeInto(j);
}

// Keeps the usable levels, then sorts, removes duplicates and trims. For example [5, 3, 3, 1]
// keeps 5, 3, 3, drops 1 as below 2, and ends as [3, 5] with the repair flag set.
template <class Json>
void readCheckpoints(const Json& j, GameCheckpoint& c) {
    const Json& list = record_json::readArray(j, "checkpoints");
    std::vector<int> repaired;
    // The file decides the length of the list, so the memory set aside up front is capped at
    // kMaxCount.
    repaired.reserve(std::min(list.size(), GameCheckpoint::kMaxCount));
    bool changed = false;
    for (const Json& v : list) {
        // Levels beyond any game's reach are dropped one by one, before they cost memory or time;
        // a member that is no whole number at all makes the file damaged, as in every record.
        if (!v.is_number_integer()) (void)record_json::asInt(v, "checkpoints");
        // An unsigned JSON number may not fit a signed 64-bit integer, so it is compared as
        // unsigned before any conversion. A huge one is replaced by kMaxLevel + 1, which the range
        // test below drops.
        const bool huge = v.is_number_unsigned() && v.template get<std::uint64_t>() > GameCheckpoint::kMaxLevel;
        const std::int64_t level = huge ? std::int64_t{GameCheckpoint::kMaxLevel} + 1 : v.template get<std::int64_t>();
        if (level < 2 || level > GameCheckpoint::kMaxLevel) {
            changed = true;
            continue;
        }
        const int p = static_cast<int>(level);
        // In a strictly ascending list each level exceeds the one kept before it, so this one test
        // notices both wrong order and duplicates.
        if (!repaired.empty() && p <= repaired.back()) changed = true;
        repaired.push_back(p);
    }
    // The list is meant sorted, unique and short; a hand-edited or old file is brought back to that.
    std::sort(repaired.begin(), repaired.end());
    // std::unique removes only neighbouring equals, so it has to come after the sort.
    repaired.erase(std::unique(repaired.begin(), repaired.end()), repaired.end());
    if (repaired.size() > GameCheckpoint::kMaxCount) {
        // The list is ascending, so cutting from the front loses the lowest levels: of 1003
        // entries the first 3 go.
        repaired.erase(repaired.begin(), repaired.end() - static_cast<std::ptrdiff_t>(GameCheckpoint::kMaxCount));
        changed = true;
    }
    if (changed) {
        rf::log::warn(
            "Checkpoint: list of {} read out of order, with duplicates, out of range (2 to {}) or over {} "
            "entries; repaired to {}",
            list.size(), GameCheckpoint::kMaxLevel, GameCheckpoint::kMaxCount, repaired.size());
    }
    c.checkpoints = std::move(repaired);
    c.repairedOnRead = changed;
    c.extra.collect(j, {"checkpoints"});
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CellData

const char* CellData::entityTarget() { return AG::Entity::Target; }

// The counter, row and column stay 0; the caller sets the place.
CellData::CellData(std::string_view kindName) : entity(AG::Entity::Feature), type(kindName) {}

std::string CellData::toString() const {
    return "entity:" + entity + " type:" + type + " index:(" + std::to_string(row) + "," + std::to_string(column) +
           ") score:" + std::to_string(score);
}

bool CellData::isBrickShape(std::string_view type) { return contains(kBrickShapes, type); }

bool CellData::isPickUpKind(std::string_view type) { return contains(kPickUpKinds, type); }

// The first failing check gives the reason. Indices start at 0, so with 8 columns, column 7 passes
// and column 8 is refused. Every result is a string literal or empty, so the view stays valid
// after the cell is gone.
std::string_view CellData::defect(int rowCount, int columnCount) const {
    if (row < 0 || row >= rowCount) return "row outside the grid";
    if (column < 0 || column >= columnCount) return "column outside the grid";
    if (score < 0) return "negative counter";
    if (score > kMaxScore) return "counter too big";
    if (entity == AG::Entity::Target) {
        if (!isBrickShape(type)) return "unknown brick shape";
    } else if (entity == AG::Entity::Feature) {
        if (!isPickUpKind(type)) return "unknown pick-up kind";
    } else {
        return "unknown entity";
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// GameSave

GameSave GameSave::sanitized(int rowCount, int columnCount, SharedPlace scope, std::vector<Skipped>* skipped,
                             bool* repaired) const {
    const rf::log::RepeatLimit limit;  // a hostile board of thousands of bad cells: ten lines per kind
    bool changed = false;
    GameSave out;
    // At least one ball: a record with 0 balls comes out with 1, while the other numbers may be 0.
    out.ballCount = std::clamp(ballCount, 1, kMaxBallCount);
    out.level = std::clamp(level, 0, kMaxLevel);
    out.initialSpawnRowCount = std::clamp(initialSpawnRowCount, 0, kMaxLevel);
    out.totalRowCount = std::clamp(totalRowCount, 0, kMaxLevel);
    if (out.ballCount != ballCount || out.level != level || out.initialSpawnRowCount != initialSpawnRowCount ||
        out.totalRowCount != totalRowCount) {
        rf::log::warn("board record: numbers out of range (balls {}, level {}, rows {}/{}); clamped", ballCount, level,
                      initialSpawnRowCount, totalRowCount);
        changed = true;
    }

    if (score) {
        out.score = std::max(*score, 0);
        if (*out.score != *score) {
            rf::log::warn("board record: score {} raised to 0", *score);
            changed = true;
        }
    }
    if (launchX) {
        // World x is 0 in the middle of the board, so 8 columns allow -4 to 4. A negative column
        // count is taken as 0, because std::clamp needs its lower bound not to exceed the upper.
        const float half = static_cast<float>(std::max(columnCount, 0)) / 2.0f;
        // Tested before the clamp, since NaN would pass through it unchanged. out.launchX simply
        // stays unset.
        if (!std::isfinite(*launchX)) {
            rf::log::warn("board record: the launch point is no number; it starts in the middle");
            changed = true;
        } else {
            out.launchX = std::clamp(*launchX, -half, half);
            if (*out.launchX != *launchX) {
                rf::log::warn("board record: launch point {} brought onto the board", *launchX);
                changed = true;
            }
        }
    }

    // Places taken by cells kept so far, as (row, column).
    std::set<std::pair<int, int>> used;
    out.cells.reserve(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const CellData& c = cells[i];
        // A level's row ends where the row label changes: its places are free again for the next.
        if (scope == SharedPlace::EachRow && i > 0 && c.row != cells[i - 1].row) used.clear();
        std::string_view why = c.defect(rowCount, columnCount);
        // Two objects in one cell would leave one outside the grid, never sliding and never cleared.
        if (why.empty() && !used.emplace(c.row, c.column).second) why = "cell already taken";
        if (!why.empty()) {
            rf::log::warn("board record: cell {} skipped ({}): {}", i, why, c.toString());
            changed = true;
            // The index counts in the original list, not in the shortened copy.
            if (skipped) skipped->push_back({i, std::string(why)});
            continue;
        }
        out.cells.push_back(c);
    }
    // Written on every call, false included, so the caller need not initialise it. It also covers
    // clamped numbers, which do not appear in `skipped`.
    if (repaired) *repaired = changed;
    return out;
}

// ---------------------------------------------------------------------------------------------
// GameCheckpoint

void GameCheckpoint::addCheckpoint(int point) {
    // Level 1 and below are ignored without a log line, as are levels above the maximum.
    if (point <= 1 || point > kMaxLevel) return;
    if (std::find(checkpoints.begin(), checkpoints.end(), point) != checkpoints.end()) return;
    checkpoints.push_back(point);
    std::sort(checkpoints.begin(), checkpoints.end());
    // In a full list, a new point lower than all the others is itself the entry removed.
    if (checkpoints.size() > kMaxCount) checkpoints.erase(checkpoints.begin());
}

// Reads the last entry, which is the highest only while the list is sorted; the constructor taking
// a vector does not sort it. 0 cannot be mistaken for a checkpoint, since those start at 2.
int GameCheckpoint::getLastCheckpoint() const { return checkpoints.empty() ? 0 : checkpoints.back(); }

void GameCheckpoint::RemoveLastCheckpoint() {
    // pop_back() on an empty vector is undefined behaviour, hence the test.
    if (!checkpoints.empty()) checkpoints.pop_back();
}

// ---------------------------------------------------------------------------------------------
// JSON

void to_json(nlohmann::json& j, const CellData& c) { writeCell(j, c); }
// nlohmann finds these overloads by argument-dependent lookup, so they must stay in the namespace
// of the records. Being plain functions, they let the header manage with forward declarations of
// the JSON types.
void to_json(nlohmann::ordered_json& j, const CellData& c) { writeCell(j, c); }
void from_json(const nlohmann::json& j, CellData& c) { readCell(j, c); }
void from_json(const nlohmann::ordered_json& j, CellData& c) { readCell(j, c); }
void to_json(nlohmann::json& j, const GameSave& s) { writeSave(j, s); }
void to_json(nlohmann::ordered_json& j, const GameSave& s) { writeSave(j, s); }
// The result is not yet fit for a grid: call sanitized() with the grid's size before placing
// cells.
void from_json(const nlohmann::json& j, GameSave& s) { readSave(j, s); }
void from_json(const nlohmann::ordered_json& j, GameSave& s) { readSave(j, s); }
void to_json(nlohmann::json& j, const GameCheckpoint& c) { writeCheckpoints(j, c); }
void to_json(nlohmann::ordered_json& j, const GameCheckpoint& c) { writeCheckpoints(j, c); }
void from_json(const nlohmann::json& j, GameCheckpoint& c) { readCheckpoints(j, c); }
void from_json(const nlohmann::ordered_json& j, GameCheckpoint& c) { readCheckpoints(j, c); }

}  // namespace rowfall
