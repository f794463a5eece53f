#pragma once
// Board records, written to and read from JSON files through Utility.
//
//   CellData        one brick ("Target") or pick-up ("Feature") at a row and column
//   GameSave        a whole board: a saved normal game or a daily level
//   GameCheckpoint  the levels from which a new normal game may start
//
// A record read from a file is outside input. GameSave::sanitized() (and CellData::defect() for a
// single cell) drop whatever the grid must never index: call it before building a board from a record.
#include <concepts>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/unknown_members.h"

namespace rowfall {

struct CellData {
    std::string entity;  // "Target" (a brick) or "Feature" (a pick-up)
    std::string type;    // kind name: a brick shape or a pick-up kind
    int score = 0;       // a brick's counter; 0 for pick-ups
    int row = 0;
    int column = 0;

    /// Counters above this are refused from files: sums of a board's counters must stay within int.
    static constexpr int kMaxScore = 1'000'000;

    CellData() = default;
    /// A pick-up of the given kind.
    explicit CellData(std::string_view kindName);
    /// A brick of a picker entry's kind (an Item) with counter 0 (the caller sets it).
    template <class Entry>
    requires requires(const Entry& e) {
        { e.type } -> std::convertible_to<std::string>;
        { e.weight } -> std::convertible_to<float>;
    }
    explicit CellData(const Entry& entry) : entity(entityTarget()), type(entry.type) {}
    /// A brick: its kind and current counter.
    template <class Brick>
    requires(!std::is_same_v<std::remove_cvref_t<Brick>, CellData>) && requires(const Brick& b) {
        { b.type } -> std::convertible_to<std::string>;
        { b.score } -> std::convertible_to<int>;
    }
    explicit CellData(const Brick& brick) : entity(entityTarget()), type(brick.type), score(brick.score) {}

    /// "entity:{0} type:{1} index:({2},{3}) score:{4}", for debug lines.
    [[nodiscard]] std::string toString() const;

    /// Why this cell cannot be placed on a grid of `rowCount` x `columnCount`, or empty if it can:
    /// the row or column is outside the grid, the counter is negative or too big, or the entity or
    /// kind is unknown (or a pick-up kind given as a brick, or the other way round).
    [[nodiscard]] std::string_view defect(int rowCount, int columnCount) const;

    /// Brick shapes: the Hazards names and "Circular".
    [[nodiscard]] static bool isBrickShape(std::string_view type);
    /// Pick-up kinds: the Features names except "Circular".
    [[nodiscard]] static bool isPickUpKind(std::string_view type);

    bool operator==(const CellData&) const = default;

  private:
    static const char* entityTarget();
};

struct GameSave {
    int ballCount = 0;
    int level = 0;                 // normal games; daily levels do not use it
    int initialSpawnRowCount = 0;  // daily levels: rows on the board at the start
    int totalRowCount = 0;         // daily levels: rows in the level
    std::vector<CellData> cells;   // grouped by row, rows in increasing order
    // Normal-game saves only, beside the members above (a file without them resumes at score 0
    // with the launch point in the middle, as before they were kept):
    std::optional<int> score = std::nullopt;      // the run's score, 0 or more
    std::optional<float> launchX = std::nullopt;  // the launch point's x in world units, on the board

    /// Bounds for numbers read from files (a game with more would be unplayable anyway).
    static constexpr int kMaxBallCount = 5'000;  // every ball is a scene object: keep it to what a phone holds
    static constexpr int kMaxLevel = 1'000'000;

    void AddCell(CellData c) { cells.push_back(std::move(c)); }
    [[nodiscard]] int CellCount() const { return static_cast<int>(cells.size()); }
    /// The cell at `index`; 0 <= index < CellCount().
    [[nodiscard]] const CellData& GetCell(int index) const { return cells[static_cast<std::size_t>(index)]; }
    void Clear() { cells.clear(); }

    /// Where two cells may not share a (row, column): anywhere on the board (a saved game, whose
    /// cells all stand on the grid at once), or only within one row of a level, a run of
    /// consecutive cells with the same row label (a daily level may label two rows alike when
    /// they are not neighbours: every later row enters at the top, whatever its label).
    enum class SharedPlace { Board, EachRow };

    /// A copy that is safe to build a board from: every cell with a defect() on a `rowCount` x
    /// `columnCount` grid, and every second cell on an already used row and column (within
    /// `scope`), is dropped with a log line; ballCount is brought into 1..kMaxBallCount and the
    /// other numbers into 0..kMaxLevel. A daily level stores row labels beyond the grid for rows
    /// that enter later: pass the largest int as `rowCount` and SharedPlace::EachRow for it, and
    /// check each cell with defect() (and its place) where it is actually placed. A negative score
    /// becomes 0; a launch point off the board is brought onto it, one that is no number dropped.
    /// `repaired`, when given, tells whether anything was dropped or changed (the caller then keeps
    /// the original).
    /// One cell sanitized() left out: its place in `cells` and why.
    struct Skipped {
        std::size_t index = 0;
        std::string why;
    };
    [[nodiscard]] GameSave sanitized(int rowCount, int columnCount, SharedPlace scope = SharedPlace::Board,
                                     std::vector<Skipped>* skipped = nullptr, bool* repaired = nullptr) const;

    bool operator==(const GameSave&) const = default;
};

struct GameCheckpoint {
    /// Ascending, no duplicates, nothing below 2, nothing above kMaxLevel, at most kMaxCount entries.
    std::vector<int> checkpoints;
    /// Set by reading a file whose list broke those rules and was brought back to them (not written).
    bool repairedOnRead = false;
    /// Members of the file this version does not know (a newer version's), written back as read.
    UnknownMembers extra;

    /// The highest level a game could start from: every counter a game at that level makes (twice
    /// the level for a doubled brick) still fits a saved board.
    static constexpr int kMaxLevel = CellData::kMaxScore / 2;
    /// One checkpoint per cleared board; far more than a player reaches. Only the highest ones count.
    static constexpr std::size_t kMaxCount = 1'000;

    GameCheckpoint() = default;
    explicit GameCheckpoint(std::vector<int> points) : checkpoints(std::move(points)) {}

    /// Adds a level from 2 to kMaxLevel that is not in the list yet, keeping the list sorted; a
    /// list over kMaxCount loses its lowest entry.
    void addCheckpoint(int point);
    /// The highest entry, or 0 for an empty list.
    [[nodiscard]] int getLastCheckpoint() const;
    void RemoveLastCheckpoint();

    bool operator==(const GameCheckpoint& o) const { return checkpoints == o.checkpoints; }
};

// JSON conversion. Reading is strict about the listed members (present, right type, ints in range)
// and ignores extra ones. A checkpoint list read from a file is brought back to its invariant.
void to_json(nlohmann::json& j, const CellData& c);
void to_json(nlohmann::ordered_json& j, const CellData& c);
void from_json(const nlohmann::json& j, CellData& c);
void from_json(const nlohmann::ordered_json& j, CellData& c);
void to_json(nlohmann::json& j, const GameSave& s);
void to_json(nlohmann::ordered_json& j, const GameSave& s);
void from_json(const nlohmann::json& j, GameSave& s);
void from_json(const nlohmann::ordered_json& j, GameSave& s);
void to_json(nlohmann::json& j, const GameCheckpoint& c);
void to_json(nlohmann::ordered_json& j, const GameCheckpoint& c);
void from_json(const nlohmann::json& j, GameCheckpoint& c);
void from_json(const nlohmann::ordered_json& j, GameCheckpoint& c);

}  // namespace rowfall
