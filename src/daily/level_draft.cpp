/*
 * Keeps a level as a grid of rows plus three figures, and converts it from and to a GameSave. An
 * edit first checks that it would change something, then calls remember to store a full copy of
 * the old state, and only then touches the data; undo and redo move such copies between two lists.
 * Painting and erasing meet in set, and the line edits wrap many of those calls in one stroke so
 * that they share a single copy. Numbers are clamped to the class limits on their way in.
 */
#include "daily/level_draft.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/ag.h"
#include "foundation/utility.h"

namespace rowfall {

// The order carries meaning: isBrick takes the first seven entries as bricks. A new brick shape
// must go before FeatureBall, and the 7 in isBrick must grow with it.
const std::vector<std::string>& LevelDraft::kinds() {
    static const std::vector<std::string> all = {
        AG::Hazards::Square,        AG::Features::Circular,          AG::Hazards::Triangle,
        AG::Hazards::LTriangle,     AG::Hazards::RTriangle,          AG::Hazards::LTTriangle,
        AG::Hazards::RTTriangle,    AG::Features::FeatureBall,       AG::Features::FeatureStar,
        AG::Features::FeatureGuard, AG::Features::FeatureHorizontal, AG::Features::FeatureVertical,
        AG::Features::FeatureCross, AG::Features::FeatureMirror,
    };
    return all;
}

bool LevelDraft::isBrick(std::string_view type) {
    const auto& k = kinds();
    const auto it = std::find(k.begin(), k.end(), type);
    return it != k.end() && it - k.begin() < 7;
}

LevelDraft::LevelDraft() : rows_(5) {}

// Rebuilds the grid from a flat list of cells, with the figures and brick counters clamped to what
// the editor can hold.
LevelDraft::LevelDraft(const GameSave& level)
    : ballCount_(std::clamp(level.ballCount, 1, kMaxBalls)),
      initialRows_(std::clamp(level.initialSpawnRowCount, 0, kMaxRows)),
      totalRows_(std::clamp(level.totalRowCount, 0, kMaxRows)) {
    for (std::size_t i = 0; i < level.cells.size(); ++i) {
        const CellData& c = level.cells[i];
        // A row starts wherever the label differs from the cell before, so only neighbours count:
        // labels 6, 6, 7, 6 make three rows.
        if (i == 0 || c.row != level.cells[i - 1].row) {
            if (rows_.size() >= std::size_t(kMaxRows)) break;
            rows_.emplace_back();
        }
        // The row was opened above, so a row whose cells all lie outside the columns still stays
        // as an empty one.
        if (c.column < 0 || c.column >= kColumns) continue;
        const bool brick = c.entity == AG::Entity::Target;
        rows_.back()[std::size_t(c.column)] = Cell{c.type, brick ? std::clamp(c.score, 1, kMaxCounter) : 0};
    }
    // A draft has at least one row; deleteRow keeps to the same rule.
    if (rows_.empty()) rows_.resize(1);
}

// Places outside the grid read as empty, so callers need no bounds check. A reference into the
// grid holds only until the next edit, undo or redo, which may move or replace the rows.
const std::optional<LevelDraft::Cell>& LevelDraft::at(int r, int c) const {
    static const std::optional<Cell> none;
    if (r < 0 || r >= rowCount() || c < 0 || c >= kColumns) return none;
    return rows_[std::size_t(r)][std::size_t(c)];
}

// Must run before the data changes and after the checks for a useless edit, because it also clears
// the redo list. In a stroke the first call stores the state and later ones return at once. Above
// 500 copies the oldest goes.
void LevelDraft::remember() {
    if (inStroke_ && strokeRemembered_) return;
    undo_.push_back(state());
    if (undo_.size() > kUndoDepth) undo_.erase(undo_.begin());
    redo_.clear();
    strokeRemembered_ = inStroke_;
}

void LevelDraft::restore(const State& s) {
    rows_ = s.rows;
    ballCount_ = s.ballCount;
    initialRows_ = s.initialRows;
    totalRows_ = s.totalRows;
}

bool LevelDraft::ensureRow(int r) {
    if (r < 0 || r >= kMaxRows) return false;
    if (r >= rowCount()) rows_.resize(std::size_t(r) + 1);
    return true;
}

void LevelDraft::set(int r, int c, std::optional<Cell> cell) {
    if (c < 0 || c >= kColumns || r < 0 || r >= kMaxRows) return;
    // Painting what is already there leaves no undo step and keeps the redo list.
    if (at(r, c) == cell) return;
    if (!cell && r >= rowCount()) return;
    remember();
    // Grows the grid only after the old state is stored, so undo also takes away the rows added
    // here.
    ensureRow(r);
    rows_[std::size_t(r)][std::size_t(c)] = std::move(cell);
    // The level has at least as many rows as hold something.
    int last = 0;
    // Finds the last row with content, counted from one, and only ever raises the total: painting
    // row index 7 with a total of 5 makes it 8, and erasing that cell again leaves 8.
    for (int i = 0; i < rowCount(); ++i)
        if (std::any_of(rows_[std::size_t(i)].begin(), rows_[std::size_t(i)].end(), [](const auto& x) { return x; }))
            last = i + 1;
    totalRows_ = std::max(totalRows_, last);
}

// Unknown kinds are ignored. Pick-ups get counter 0 whatever was passed, so painting the same
// pick-up twice compares equal in set.
void LevelDraft::paint(int r, int c, const std::string& type, int counter) {
    const auto& k = kinds();
    if (std::find(k.begin(), k.end(), type) == k.end()) return;
    set(r, c, Cell{type, isBrick(type) ? std::clamp(counter, 1, kMaxCounter) : 0});
}

void LevelDraft::erase(int r, int c) { set(r, c, std::nullopt); }

namespace {
/// The places on the line between two places, both ends included (the longer axis stepped by one).
template <class F>
void alongLine(int r0, int c0, int r1, int c1, F&& f) {
    // From (0,0) to (2,4) there are 4 steps, giving (0,0), (1,1), (1,2), (2,3) and (2,4), as
    // halves round away from zero. Equal ends give 0 steps and one place, hence the guard against
    // dividing by zero.
    const int steps = std::max(std::abs(r1 - r0), std::abs(c1 - c0));
    for (int i = 0; i <= steps; ++i) {
        const float t = steps == 0 ? 0.0f : float(i) / float(steps);
        f(r0 + int(std::lround(float(r1 - r0) * t)), c0 + int(std::lround(float(c1 - c0) * t)));
    }
}
}  // namespace

void LevelDraft::paintLine(int r0, int c0, int r1, int c1, const std::string& type, int counter) {
    // Inside a stroke that is already open, the line joins it; ending that stroke here would split
    // one drag into several undo steps.
    const bool outer = !inStroke_;
    if (outer) beginStroke();
    alongLine(r0, c0, r1, c1, [&](int r, int c) { paint(r, c, type, counter); });
    if (outer) endStroke();
}

void LevelDraft::eraseLine(int r0, int c0, int r1, int c1) {
    const bool outer = !inStroke_;
    if (outer) beginStroke();
    alongLine(r0, c0, r1, c1, [&](int r, int c) { erase(r, c); });
    if (outer) endStroke();
}

void LevelDraft::duplicateRow(int r) {
    if (r < 0 || r >= rowCount() || rowCount() >= kMaxRows) return;
    remember();
    rows_.insert(rows_.begin() + r + 1, rows_[std::size_t(r)]);
    totalRows_ = std::min(totalRows_ + 1, kMaxRows);
}

void LevelDraft::insertRow(int r) {
    // Unlike the other row edits, this one accepts r equal to the row count, which appends an
    // empty row.
    if (r < 0 || r > rowCount() || rowCount() >= kMaxRows) return;
    remember();
    rows_.insert(rows_.begin() + r, Row{});
    totalRows_ = std::min(totalRows_ + 1, kMaxRows);
}

void LevelDraft::deleteRow(int r) {
    if (r < 0 || r >= rowCount() || rowCount() <= 1) return;
    remember();
    rows_.erase(rows_.begin() + r);
    totalRows_ = std::max(totalRows_ - 1, 0);
}

void LevelDraft::setBallCount(int n) {
    // Clamping comes before the comparison, so asking for 0 when the count is already 1 changes
    // nothing and adds no undo step.
    n = std::clamp(n, 1, kMaxBalls);
    if (n == ballCount_) return;
    remember();
    ballCount_ = n;
}

void LevelDraft::setInitialRows(int n) {
    n = std::clamp(n, 0, kMaxRows);
    if (n == initialRows_) return;
    remember();
    initialRows_ = n;
}

void LevelDraft::setTotalRows(int n) {
    n = std::clamp(n, 0, kMaxRows);
    if (n == totalRows_) return;
    remember();
    totalRows_ = n;
    // Raising the total above the grid adds empty rows, but lowering it removes none, so painted
    // cells beyond the total stay.
    if (n > rowCount()) rows_.resize(std::size_t(n));
}

// Stores nothing yet; the first real change does, so a stroke that changes nothing leaves no undo
// step.
void LevelDraft::beginStroke() {
    inStroke_ = true;
    strokeRemembered_ = false;
}

void LevelDraft::endStroke() {
    inStroke_ = false;
    strokeRemembered_ = false;
}

bool LevelDraft::undo() {
    if (undo_.empty()) return false;
    redo_.push_back(state());
    restore(undo_.back());
    undo_.pop_back();
    return true;
}

bool LevelDraft::redo() {
    if (redo_.empty()) return false;
    // Pushes directly, since remember would clear the redo list in use here. The depth limit still
    // holds, because each redo only gives back an entry that undo took off.
    undo_.push_back(state());
    restore(redo_.back());
    redo_.pop_back();
    return true;
}

GameSave LevelDraft::toGameSave() const {
    GameSave level;
    level.ballCount = ballCount_;
    level.initialSpawnRowCount = initialRows_;
    level.totalRowCount = totalRows_;
    int label = kFirstRowLabel;
    for (int r = 0; r < rowCount(); ++r) {
        const Row& row = rows_[std::size_t(r)];
        // Empty rows use up no label: with only rows 0 and 2 filled, the labels are 6 and 7.
        // Reading the result back therefore closes the gap.
        if (std::none_of(row.begin(), row.end(), [](const auto& x) { return x.has_value(); })) continue;
        for (int c = 0; c < kColumns; ++c) {
            const std::optional<Cell>& cell = rows_[std::size_t(r)][std::size_t(c)];
            if (!cell) continue;
            CellData d;
            d.entity = isBrick(cell->type) ? AG::Entity::Target : AG::Entity::Feature;
            d.type = cell->type;
            d.score = isBrick(cell->type) ? cell->counter : 0;
            d.row = label;
            d.column = c;
            level.AddCell(d);
        }
        ++label;
    }
    return level;
}

std::string LevelDraft::toText() const { return Utility::ToJson(toGameSave()); }

}  // namespace rowfall
