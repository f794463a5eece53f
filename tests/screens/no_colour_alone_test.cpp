// What colour says, something else says too: each pick-up kind has a shape of its own, the same on
// the help page as on the board, the help page's calendar marks its days as the calendar does, and a
// booster that cannot be used now wears a sign beside its fade.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "common/screens_scene.h"
#include "content/my_resources.h"
#include "platform/render/render.h"
#include "screens/how_to_play.h"

namespace rowfall::screens_test {
namespace {

/// The sprites a pick-up's template draws, its glow left out.
std::set<std::string> shapesOf(const rf::SceneObject& t) {
    std::set<std::string> out;
    const auto add = [&](const rf::SceneObject& o) {
        if (const auto* r = o.get<rf::SpriteRenderer>(); r && o.name() != "Glow")
            out.insert(std::string(r->sprite.name()));
    };
    add(t);
    for (const rf::SceneObject* child : t.children()) add(*child);
    return out;
}

/// The picture of help page `index` (from 0), with the help window opened from the home screen.
rf::SceneObject* helpPicture(Screens& s, int index) {
    s.open(AG::Scenes::Launcher);
    s.click("HelpButton");
    s.frames(30);
    auto* pager = s.engine.findFirst<HowToPlayPager>();
    if (pager == nullptr) return nullptr;
    pager->ShowPage(index);
    s.frames(2);
    rf::SceneObject* page = s.engine.findByName("Page" + std::to_string(index + 1));
    return page ? page->findChild("Picture") : nullptr;
}

TEST(NoColourAlone, EveryPickUpKindHasItsOwnShapeOnTheBoardAndOnTheHelpPage) {
    const std::map<std::string, std::string> captions{
        {AG::Features::FeatureBall, "+1 Ball"},   {AG::Features::FeatureStar, "+1 Star"},
        {AG::Features::FeatureHorizontal, "Row"}, {AG::Features::FeatureVertical, "Column"},
        {AG::Features::FeatureCross, "Both"},     {AG::Features::FeatureGuard, "Guard"},
        {AG::Features::FeatureMirror, "Mirror"}};
    std::map<std::string, std::set<std::string>> onBoard;
    {
        Screens s;
        s.open(AG::Scenes::Start);
        const MyResources* res = s.engine.findFirst<MyResources>();
        ASSERT_NE(res, nullptr);
        for (const auto& [kind, caption] : captions) {
            const rf::SceneObject* t = res->GetTemplate(kind);
            ASSERT_NE(t, nullptr) << kind;
            onBoard[kind] = shapesOf(*t);
        }
    }
    std::set<std::set<std::string>> distinct;
    for (const auto& [kind, shapes] : onBoard) distinct.insert(shapes);
    EXPECT_EQ(distinct.size(), captions.size()) << "two kinds share a shape";

    Screens s;
    rf::SceneObject* picture = helpPicture(s, 2);
    ASSERT_NE(picture, nullptr);
    for (const auto& [kind, caption] : captions) {
        SCOPED_TRACE(kind);
        rf::SceneObject* cell = picture->findChild(caption);
        ASSERT_NE(cell, nullptr) << "the help page does not show it";
        const rf::UiImage* icon = cell->findChild("Icon")->get<rf::UiImage>();
        ASSERT_TRUE(icon && icon->sprite);
        EXPECT_TRUE(onBoard[kind].contains(std::string(icon->sprite->name())))
            << "the help page shows " << icon->sprite->name() << ", not the board's shape";
    }
}

/// A day's look as shape and mark: its picture's sprite ("" for a plain panel) and its mark's.
using DayLook = std::pair<std::string, std::string>;

DayLook lookOf(const rf::UiImage* picture, const rf::SceneObject* mark) {
    const auto name = [](const rf::UiImage* i) {
        return i && i->sprite ? std::string(i->sprite->name()) : std::string();
    };
    const bool shown = mark && mark->activeSelf();
    return {name(picture), shown ? name(mark->get<rf::UiImage>()) : std::string()};
}

TEST(NoColourAlone, TheHelpPagesCalendarMarksItsDaysAsTheCalendarsLegendDoes) {
    std::set<DayLook> legend;
    {
        Screens s;
        s.open(AG::Scenes::DailyChallenge);
        for (const char* name : {"LegendWon", "LegendFailed", "LegendOpen", "LegendAhead"}) {
            rf::SceneObject* item = s.engine.findByName(name);
            ASSERT_NE(item, nullptr) << name;
            rf::SceneObject* swatch = item->findChild("Swatch");
            ASSERT_NE(swatch, nullptr) << name;
            legend.insert(lookOf(swatch->get<rf::UiImage>(), swatch->findChild("Mark")));
        }
    }
    ASSERT_EQ(legend.size(), 4u) << "two legend entries look alike";

    Screens s;
    rf::SceneObject* picture = helpPicture(s, 5);
    ASSERT_NE(picture, nullptr);
    rf::SceneObject* days = picture->findChild("Days");
    ASSERT_NE(days, nullptr);
    std::set<DayLook> shown;
    for (rf::SceneObject* day : days->children()) {
        if (day->name() == "Today") continue;  // the calendar's selection, not a day's state
        const DayLook look = lookOf(day->get<rf::UiImage>(), day->findChild("Mark"));
        EXPECT_TRUE(legend.contains(look))
            << "a help day drawn as '" << look.first << "' marked '" << look.second << "' is no look of the calendar";
        shown.insert(look);
    }
    EXPECT_GE(shown.size(), 3u) << "the picture should show won, failed and ahead days";
}

TEST(NoColourAlone, ABoosterThatMustWaitWearsALockBesideItsFade) {
    Screens s;
    AG::Instance().pref.StarCount = 100;
    s.open(AG::Scenes::Start);
    s.frames(30);
    for (const char* name : {"LastRowKiller", "HalfReducer"}) {
        rf::SceneObject* b = s.engine.findByName(name);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->get<rf::UiButton>()->interactable) << name;
        EXPECT_FALSE(b->findChild("Waiting")->activeSelf()) << name;
    }
    s.key(rf::Key::Space);  // a volley: the boosters wait for its end
    s.frames(3);
    ASSERT_FALSE(s.gm()->isCurrentRoundFinished);
    for (const char* name : {"LastRowKiller", "HalfReducer"}) {
        rf::SceneObject* b = s.engine.findByName(name);
        EXPECT_FALSE(b->get<rf::UiButton>()->interactable) << name;
        EXPECT_TRUE(b->findChild("Waiting")->activeSelf()) << name;
    }
    for (int i = 0; i < 1200 && !s.gm()->isCurrentRoundFinished; ++i) {
        if (i % 60 == 30) s.key(rf::Key::C);  // call the balls back
        s.frames(1);
    }
    ASSERT_TRUE(s.gm()->isCurrentRoundFinished);
    s.frames(5);
    for (const char* name : {"LastRowKiller", "HalfReducer"})
        EXPECT_FALSE(s.engine.findByName(name)->findChild("Waiting")->activeSelf()) << name;
}

}  // namespace
}  // namespace rowfall::screens_test
