// The keyboard's focus walk on every screen and in every window of the real scenes: from where it
// starts, the arrows reach every button that can be clicked there (and nothing else), the focus
// never rests on a button that cannot be clicked, Enter presses each one as a click would, and the
// ring shows only after a key.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "common/every_screen.h"
#include "common/platform_test_support.h"
#include "common/screens_scene.h"
#include "foundation/ag.h"
#include "screens/modal_keys.h"
#include "screens/modal_windows.h"

namespace rowfall::screens_test {
namespace {

/// Every button a click could press now: clickable, in the top window (or in none when none is open).
std::set<std::string> clickableNow(Screens& s) {
    std::set<std::string> out;
    const rf::ModalWindow* top = rf::uiSystem().topWindow();
    for (rf::UiButton* b : s.engine.findAll<rf::UiButton>()) {
        if (!b->clickable()) continue;
        std::string error;
        if (!rf::uiSystem().clickPoint(b->object().name(), error)) continue;
        const rf::ModalWindow* in = nullptr;
        for (const rf::SceneObject* o = &b->object(); o && !in; o = o->parent()) in = o->get<rf::ModalWindow>();
        if (in == top) out.insert(b->object().name());
    }
    return out;
}

std::string focusedName() {
    rf::SceneObject* f = rf::uiSystem().focused();
    return f ? f->name() : std::string();
}

const rf::NavDirection kDirections[] = {rf::NavDirection::Up, rf::NavDirection::Down, rf::NavDirection::Left,
                                        rf::NavDirection::Right};
rf::Key keyOf(rf::NavDirection d) {
    return d == rf::NavDirection::Up     ? rf::Key::Up
           : d == rf::NavDirection::Down ? rf::Key::Down
           : d == rf::NavDirection::Left ? rf::Key::Left
                                         : rf::Key::Right;
}

class FocusWalk : public ::testing::TestWithParam<Case> {
  protected:
    std::unique_ptr<Screens> fresh() {
        auto s = std::make_unique<Screens>();
        AG::Instance().pref.StarCount = 100;
        s->open(GetParam().scene);
        s->frames(5);
        if (GetParam().open) GetParam().open(*s);
        return s;
    }
};

TEST_P(FocusWalk, ReachesAndPressesEveryClickableButton) {
    const Case& c = GetParam();
    auto s = fresh();
    const std::string scene = s->scene();
    const rf::ModalWindow* window = rf::uiSystem().topWindow();
    const std::set<std::string> expected = clickableNow(*s);
    ASSERT_FALSE(expected.empty());

    // Where it starts, and no ring before a key.
    EXPECT_EQ(rf::uiSystem().focusRingShown(), c.openedByKey);
    std::string start = c.first;
    if (start.empty()) {
        const ModalKeys* keys = window ? window->object().get<ModalKeys>() : nullptr;
        ASSERT_NE(keys, nullptr);
        const rf::UiButton* next = keys->next ? keys->next->get<rf::UiButton>() : nullptr;
        ASSERT_TRUE(keys->confirm || next);
        start = next && next->clickable() ? keys->next->name() : keys->confirm->name();
    }
    EXPECT_EQ(focusedName(), start);

    // Walk with the keys: a key press from each button reached, breadth first, remembering the way.
    std::map<std::string, std::vector<rf::NavDirection>> path{{focusedName(), {}}};
    std::vector<std::string> queue{focusedName()};
    for (std::size_t i = 0; i < queue.size(); ++i) {
        for (const rf::NavDirection d : kDirections) {
            rf::uiSystem().focus(s->engine.findByName(queue[i]));
            ASSERT_EQ(focusedName(), queue[i]);
            s->key(keyOf(d));
            ASSERT_EQ(s->scene(), scene) << "an arrow left the screen";
            const std::string now = focusedName();
            ASSERT_TRUE(expected.contains(now)) << "the focus went to " << now << ", which cannot be clicked";
            EXPECT_TRUE(rf::uiSystem().focusRingShown());
            if (path.contains(now)) continue;
            path[now] = path[queue[i]];
            path[now].push_back(d);
            queue.push_back(now);
        }
    }
    std::set<std::string> reached;
    for (const auto& [name, way] : path) reached.insert(name);
    EXPECT_EQ(reached, expected);

    // Enter on each, reached the way a player would from where the focus starts.
    for (const auto& [name, way] : path) {
        SCOPED_TRACE(name);
        s.reset();  // one engine at a time
        s = fresh();
        for (const rf::NavDirection d : way) s->key(keyOf(d));
        ASSERT_EQ(focusedName(), name);
        rf::uiSystem().setSelected(nullptr);
        s->key(rf::Key::Enter);
        rf::SceneObject* pressed = rf::uiSystem().selected();
        const bool moved = s->scene() != scene || rf::uiSystem().topWindow() != window;
        EXPECT_TRUE(moved || (pressed && pressed->name() == name)) << "Enter did not press it";
    }

    // A pointer press hides the ring again.
    s.reset();  // one engine at a time
    s = fresh();
    s->key(rf::Key::Down);
    EXPECT_TRUE(rf::uiSystem().focusRingShown());
    s->engine.input().beginFrame();
    s->engine.input().pointerDown({5.0f, 5.0f});
    s->engine.runFrame(kDt);
    EXPECT_FALSE(rf::uiSystem().focusRingShown());
}

INSTANTIATE_TEST_SUITE_P(EveryScreenAndWindow, FocusWalk, ::testing::ValuesIn(kEveryScreenAndWindow),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace rowfall::screens_test

namespace rowfall::screens_test {
namespace {

std::string focusedLabel(Screens& s) {
    rf::SceneObject* f = rf::uiSystem().focused();
    if (!f) return "";
    for (const auto& child : f->children())
        if (const rf::UiLabel* l = child->get<rf::UiLabel>()) return l->text;
    (void)s;
    return "";
}

TEST(FocusMoves, TheCalendarWalksDayByDayAndTurnsTheMonthAtItsEdges) {
    rf::test::ScopedEnv today("ROWFALL_TODAY", "15032026");
    Screens s;
    s.open(AG::Scenes::DailyChallenge);
    s.frames(3);
    // From PLAY up into the grid, then along a week: one day a press.
    s.key(rf::Key::Up);
    const int from = std::stoi(focusedLabel(s));
    s.key(rf::Key::Right);
    EXPECT_EQ(std::stoi(focusedLabel(s)), from + 1);
    s.key(rf::Key::Up);
    EXPECT_EQ(std::stoi(focusedLabel(s)), from + 1 - 7);
    // To the 1st, then one more back: February, on its last day.
    for (int i = 0; i < 40 && focusedLabel(s) != "1"; ++i) s.key(rf::Key::Left);
    ASSERT_EQ(focusedLabel(s), "1");
    s.key(rf::Key::Left);
    EXPECT_EQ(s.engine.findByName("MonthName")->get<rf::UiLabel>()->text, "February");
    EXPECT_EQ(focusedLabel(s), "28");
    // And past the 28th forward into March again, on the 1st.
    s.key(rf::Key::Right);
    EXPECT_EQ(s.engine.findByName("MonthName")->get<rf::UiLabel>()->text, "March");
    EXPECT_EQ(focusedLabel(s), "1");
}

TEST(FocusMoves, TheShopScrollsToTheFocusedBall) {
    Screens s;
    s.open(AG::Scenes::ChangeBall);
    auto* scroll = s.engine.findFirst<rf::UiScrollView>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_GT(scroll->maxOffset(), 0.0f);
    const rf::UiBox port = scroll->object().get<rf::UiRect>()->screenRect();
    for (int i = 0; i < 40; ++i) {
        s.key(rf::Key::Down);
        s.frames(1);
        const rf::UiBox item = rf::uiSystem().focused()->get<rf::UiRect>()->screenRect();
        ASSERT_GE(item.min.y, port.min.y - 0.5f) << "press " << i;
        ASSERT_LE(item.max.y, port.max.y + 0.5f) << "press " << i;
    }
    // Down at the last row: the grid has scrolled to (about) its end, and back up to its start.
    EXPECT_GT(scroll->offset, 0.9f * scroll->maxOffset());
    for (int i = 0; i < 40; ++i) s.key(rf::Key::Up);
    s.frames(1);
    EXPECT_LT(scroll->offset, 0.1f * scroll->maxOffset());
}

TEST(FocusMoves, AWindowTakesTheFocusAndGivesItBackWhenItCloses) {
    Screens s;
    s.open(AG::Scenes::Launcher);
    s.key(rf::Key::Down);
    const std::string before = focusedName();
    ASSERT_NE(before, "PlayButton");
    s.key(rf::Key::Escape);  // "Quit Rowfall?"
    s.frames(30);
    ASSERT_EQ(s.topWindow(), kQuitConfirmName);
    EXPECT_EQ(focusedName(), "QuitConfirmButton");
    s.key(rf::Key::Escape);
    s.frames(30);
    ASSERT_EQ(s.topWindow(), "");
    EXPECT_EQ(focusedName(), before);
}

}  // namespace
}  // namespace rowfall::screens_test
