#pragma once
// Arranging and reading a board through its game manager, and finding a scene's windows, for the
// test scenes of tests/common/ (the real "Start" scene and the small hand-made one), so both offer
// the same helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/color_theme.h"
#include "foundation/ag.h"
#include "platform/scene/engine.h"
#include "platform/ui/modal_window.h"
#include "round/cell.h"
#include "round/normal_gm.h"
#include "round/target.h"
#include "screens/modal_listener.h"

namespace rowfall::test {

/// Empties the board (objects go at the end of the next frame) and its brick counts.
inline void clearBoard(NormalGM& g) {
    for (int r = 0; r < g.rowCount(); ++r)
        for (int c = 0; c < g.columnCount(); ++c)
            if (rf::SceneObject* o = g.objectAt(r, c)) o->destroy();
    g.levelTargetCount = 0;
    g.levelTotalTargetScore = 0;
}

/// A brick built from a record, as a saved board is built; its colour is the theme's next one.
inline rf::SceneObject* placeBrick(NormalGM& g, int row, int column, int score, const char* type) {
    CellData c;
    c.entity = AG::Entity::Target;
    c.type = type;
    c.score = score;
    c.row = row;
    c.column = column;
    g.rowTargetCount = 0;
    g.initiateOneCell(&c, My::ColorTheme::Instance()->GetRandomDifferentColor());
    return g.objectAt(row, column);
}

inline rf::SceneObject* placeFeature(NormalGM& g, int row, int column, const char* kind) {
    CellData c(kind);
    c.row = row;
    c.column = column;
    g.initiateOneCell(&c, {});
    return g.objectAt(row, column);
}

/// The objects of one board row, bricks and pick-ups.
[[nodiscard]] inline std::vector<rf::SceneObject*> boardRow(const NormalGM& g, int r) {
    std::vector<rf::SceneObject*> out;
    for (int c = 0; c < g.columnCount(); ++c)
        if (rf::SceneObject* o = g.objectAt(r, c)) out.push_back(o);
    return out;
}

[[nodiscard]] inline std::vector<Target*> bricksOf(const std::vector<rf::SceneObject*>& objects) {
    std::vector<Target*> out;
    for (rf::SceneObject* o : objects)
        if (Target* t = o->get<Target>()) out.push_back(t);
    return out;
}

/// Whether the window of that name (AG::Modals) exists and is open.
[[nodiscard]] inline bool isWindowOpen(const rf::Engine& engine, const std::string& name) {
    rf::SceneObject* w = engine.findByName(name);
    rf::ModalWindow* m = w ? w->get<rf::ModalWindow>() : nullptr;
    return m && m->isOpen();
}

/// The click receiver of a window, to press its OK or close as the buttons do.
[[nodiscard]] inline ModalListener& windowListener(const rf::Engine& engine, const std::string& name) {
    rf::SceneObject* w = engine.findByName(name);
    ModalListener* l = w ? w->get<ModalListener>() : nullptr;
    EXPECT_NE(l, nullptr) << name;
    return *l;
}

}  // namespace rowfall::test
