// GM, the board grid in the scene: the rules of the grid (cells, the free-cell draw, the advance,
// the lowest brick row) are the Board's (board.h); here the objects are made from board records
// and templates, slide after an advance and are killed by a row clean.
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

bool GM::isInsideGrid(int row, int column) const { return board_.isInsideGrid(row, column); }

rf::SceneObject* GM::objectAt(int row, int column) const {
    const rf::Ref<rf::SceneObject>* o = board_.at(row, column);
    return o ? o->get() : nullptr;
}

void GM::forgetCell(const rf::SceneObject& o) {
    if (const Cell* cell = o.get<Cell>(); cell && objectAt(cell->row, cell->column) == &o) {
        board_.clear(cell->row, cell->column);
    }
}

void GM::planTargetLocater(int targetStartIndex) { board_.planTargetLocater(targetStartIndex); }

Slot GM::getAvailableCell() {
    const std::optional<Slot> slot = board_.getAvailableCell([](int n) { return rf::rng().range(0, n); });
    if (!slot) {
        rf::log::error("getAvailableCell: no free cell left in the planned row");
        return {-1, -1};
    }
    return *slot;
}

// ---------------------------------------------------------------------------------------------
// Placing objects

rf::SceneObject& GM::placeInCell(rf::SceneObject& templateObject, int row, int column, float rotation) {
    rf::SceneObject& copy = make(templateObject, cellPosition(row, column), rotation);
    Cell& cell = EngineExtensions::GetOrAddComponent<Cell>(copy);
    cell.row = row;
    cell.column = column;
    board_.place(row, column, &copy);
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
    if (const std::string_view why = cell->defect(rowCount(), columnCount()); !why.empty()) {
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
            forgetCell(o);
            entry.reset();
            o.destroy();
        }
    };
    removeUsed(featureCrosses);
    removeUsed(featureGuards);
    removeUsed(featureMirros);

    // A round can end before the last slide did: finish it, so "one row down" stays one row.
    completeSlides();

    // The references move at once; the pictures slide. One that slides out of row 0 keeps its
    // Cell at row 0 (and its grid entry until the object above takes it): a brick there reaches
    // the game-over area, a pick-up the bottom wall's trigger.
    board_.moveAllOneStepForward([this](const rf::Ref<rf::SceneObject>& ref, int, int) {
        rf::SceneObject& o = *ref.get();
        const rf::Vec3 p = o.position();
        if (Cell* cell = o.get<Cell>()) cell->row = std::clamp(cell->row - 1, 0, rowCount());
        const rf::Vec3 to{p.x, p.y - 1.0f, 0.0f};
        slides_.push_back({&o, to, rf::tween::moveTo(o, to, AG::CONF::SLIDE_BOXES_TIME)});
    });
}

// ---------------------------------------------------------------------------------------------
// Clearing a row

bool GM::isBrick(const rf::Ref<rf::SceneObject>& o) { return o->get<Target>() != nullptr; }

bool GM::LastRowClean() {
    rf::log::debug("Found Last Row Index:{}", board_.lastRow(isBrick));
    // Each brick's cell is empty before it is killed, so the mode hears of a board without it.
    return board_.LastRowClean(isBrick, [this](const rf::Ref<rf::SceneObject>& o) { KillTarget(o.get()); }) >= 0;
}

}  // namespace rowfall
