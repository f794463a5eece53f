// GM, the board grid: `matrix[row][column]` holds the object standing in each cell (row 0 at the
// bottom); a new row is planned cell by cell from `indexes`, objects are placed from board
// records, and after each round everything moves one row down.
//
// Sections: cells, placing objects, the advance, clearing a row.
#include "content/my_resources.h"
#include "foundation/engine_extensions.h"
#include "platform/core/random.h"
#include "platform/core/saturating.h"
#include "platform/log/log.h"
#include "platform/render/render.h"
#include "platform/tween/tween.h"
#include "round/cell.h"
#include "round/features.h"
#include "round/gm.h"
#include "round/target.h"

namespace rowfall {

// ---------------------------------------------------------------------------------------------
// Cells

rf::Vec3 GM::cellPosition(int row, int column) const {
    const rf::Vec3 origin = targetSpawnPoint ? targetSpawnPoint->position() : rf::Vec3{};
    return {origin.x + static_cast<float>(column), origin.y + static_cast<float>(row), origin.z};
}

bool GM::isInsideGrid(int row, int column) const {
    return row >= 0 && row < rowCount && column >= 0 && column < columnCount &&
           static_cast<std::size_t>(row) < matrix.size();
}

rf::SceneObject* GM::objectAt(int row, int column) const {
    if (!isInsideGrid(row, column)) return nullptr;
    rf::SceneObject* o = matrix[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].get();
    return o && !o->destroyed() ? o : nullptr;
}

void GM::planTargetLocater(int targetStartIndex) {
    indexes.resize(static_cast<std::size_t>(columnCount));
    for (int i = 0; i < columnCount; ++i) indexes[static_cast<std::size_t>(i)] = targetStartIndex * columnCount + i;
    slotSize = columnCount;
}

Slot GM::getAvailableCell() {
    if (slotSize <= 0 || columnCount <= 0) {
        rf::log::error("getAvailableCell: no free cell left in the planned row");
        return {-1, -1};
    }
    const int k = rf::rng().range(0, slotSize);
    const int v = indexes[static_cast<std::size_t>(k)];
    indexes[static_cast<std::size_t>(k)] = indexes[static_cast<std::size_t>(slotSize - 1)];
    indexes[static_cast<std::size_t>(slotSize - 1)] = v;
    --slotSize;
    return {v / columnCount, v % columnCount};
}

// ---------------------------------------------------------------------------------------------
// Placing objects

rf::SceneObject& GM::placeInCell(rf::SceneObject& templateObject, int row, int column, float rotation) {
    rf::SceneObject& copy = engine().clone(templateObject, cellPosition(row, column), rotation);
    Cell& cell = EngineExtensions::GetOrAddComponent<Cell>(copy);
    cell.row = row;
    cell.column = column;
    matrix[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = &copy;
    return copy;
}

void GM::showSelectedSprite(rf::SceneObject& feature) const {
    rf::SpriteRenderer* picture = feature.getInChildren<rf::SpriteRenderer>();
    if (picture) picture->sprite = selectedSprite;
}

void GM::initiateOneCell(const CellData* cell, rf::Color targetColor) {
    if (!cell) {
        rf::log::debug("cell is null! Strange case.");
        return;
    }
    // Records come from files: never index the grid with what they say before checking it.
    if (const std::string_view why = cell->defect(rowCount, columnCount); !why.empty()) {
        rf::log::warn("initiateOneCell: skipped ({}): {}", why, cell->toString());
        return;
    }
    if (objectAt(cell->row, cell->column)) {
        rf::log::warn("initiateOneCell: skipped (cell already taken): {}", cell->toString());
        return;
    }
    rf::SceneObject* templateObject = resources ? resources->GetTemplate(cell->type) : nullptr;
    if (cell->entity == AG::Entity::Target) {
        if (!templateObject) return;
        ++levelTargetCount;
        rf::SceneObject& brick = placeInCell(*templateObject, cell->row, cell->column, templateObject->rotation());
        Target* target = brick.get<Target>();
        if (!target) {
            rf::log::error("initiateOneCell: the template '{}' has no Target", cell->type);
            return;
        }
        target->score = cell->score;
        target->color = targetColor;
        if ((rowTargetCount == 1 || rowTargetCount == 3) && target->score % 5 == 0) target->ChangeColor();
        ++rowTargetCount;
        levelTotalTargetScore = rf::addSaturated(levelTotalTargetScore, target->score);
    } else if (cell->entity == AG::Entity::Feature) {
        if (!templateObject) return;
        rf::SceneObject& feature = placeInCell(*templateObject, cell->row, cell->column, 0.0f);
        if (cell->type == AG::Features::FeatureBall) showSelectedSprite(feature);
        AddFeatureCross(feature.get<rowfall::FeatureCross>());
        AddFeatureGuard(feature.get<rowfall::FeatureGuard>());
        AddFeatureMirror(feature.get<rowfall::FeatureMirror>());
    }
}

// ---------------------------------------------------------------------------------------------
// The advance

void GM::completeSlides() {
    for (Slide& s : slides_) {
        if (!s.tween.active()) continue;
        s.tween.cancel();
        if (rf::SceneObject* o = s.object.get()) o->setPosition(s.to);
    }
    slides_.clear();
}

void GM::moveAllOneStepForward() {
    // Used pick-ups go first; their list entries stay (emptied), as the lists keep their length.
    const auto removeUsed = [this](auto& list) {
        for (auto& entry : list) {
            auto* feature = entry.get();
            if (!feature || feature->object().destroyed() || !feature->isUsedAtLeastOnce) continue;
            rf::SceneObject& o = feature->object();
            if (const Cell* cell = o.get<Cell>(); cell && objectAt(cell->row, cell->column) == &o) {
                matrix[static_cast<std::size_t>(cell->row)][static_cast<std::size_t>(cell->column)].reset();
            }
            entry.reset();
            o.destroy();
        }
    };
    removeUsed(featureCrosses);
    removeUsed(featureGuards);
    removeUsed(featureMirros);

    // A round can end before the last slide did: finish it, so "one row down" stays one row.
    completeSlides();

    for (int i = 0; i < rowCount; ++i) {
        for (int j = 0; j < columnCount; ++j) {
            rf::SceneObject* o = objectAt(i, j);
            if (!o) continue;
            const rf::Vec3 p = o->position();
            if (Cell* cell = o->get<Cell>()) cell->row = std::clamp(cell->row - 1, 0, rowCount);
            if (i > 0) {
                matrix[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j)] = o;
                matrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)].reset();
            }
            const rf::Vec3 to{p.x, p.y - 1.0f, 0.0f};
            slides_.push_back({o, to, rf::tween::moveTo(*o, to, AG::CONF::SLIDE_BOXES_TIME)});
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Clearing a row

bool GM::LastRowClean() {
    int lastRow = -1;
    for (int i = 0; i < rowCount && lastRow < 0; ++i) {
        for (int j = 0; j < columnCount; ++j) {
            rf::SceneObject* o = objectAt(i, j);
            if (o && o->get<Target>()) {
                lastRow = i;
                break;
            }
        }
    }
    rf::log::debug("Found Last Row Index:{}", lastRow);
    if (lastRow < 0) return false;
    for (int j = 0; j < columnCount; ++j) {
        rf::SceneObject* o = objectAt(lastRow, j);
        if (o && o->get<Target>()) KillTarget(o);
    }
    return true;
}

}  // namespace rowfall
