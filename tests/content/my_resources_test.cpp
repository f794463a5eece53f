// MyResources: kind names to templates by exact name, and the selected ball skin's picture.
#include "content/my_resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/platform_test_support.h"
#include "foundation/ag.h"
#include "platform/render/sprites.h"
#include "platform/resources/resources.h"
#include "platform/scene/engine.h"

using namespace rowfall;

namespace {

// Members are built top to bottom and destroyed in reverse, so the data folder and the log capture
// are in place before the engine starts and outlast it.
class MyResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each template is an inactive object named after the kind it stands for.
        auto& holder = engine.create("Resources");
        holder.setTag("ResourcesObject");
        // The callback fills in the fields of the new component; the reference that comes back is
        // kept for the tests to call.
        resources = &holder.addWith<MyResources>([&](MyResources& r) {
            r.BallTemplate = &templ("Ball");
            r.SquareTargetTemplate = &templ("Square");
            r.CircularTargetTemplate = &templ("Circular");
            r.TriangleTargetTemplate = &templ("Triangle");
            r.LTriangleTargetTemplate = &templ("LTriangle");
            r.RTriangleTargetTemplate = &templ("RTriangle");
            r.LTTriangleTargetTemplate = &templ("LTTriangle");
            r.RTTriangleTargetTemplate = &templ("RTTriangle");
            r.FeatureBallTemplate = &templ("FeatureBall");
            r.FeatureCrossTemplate = &templ("FeatureCross");
            r.FeatureGuardTemplate = &templ("FeatureGuard");
            r.FeatureHorizontalTemplate = &templ("FeatureHorizontal");
            r.FeatureMirrorTemplate = &templ("FeatureMirror");
            r.FeatureStarTemplate = &templ("FeatureStar");
            r.FeatureVerticalTemplate = &templ("FeatureVertical");
            r.BallSprite = rf::SpriteShape::Heart;  // distinct from every skin, so a fallback shows
        });
    }
    // The name is built from the kind, so "Square" gives "Square template", and a test can tell
    // from the name alone which template it was handed.
    rf::SceneObject& templ(const std::string& kind) {
        auto& o = engine.create(kind + " template");
        o.setActive(false);
        return o;
    }
    // The quotes are part of the search, so the whole name has to match: a message about
    // 'FeatureMirror ' does not count for 'FeatureMirror', and the empty name is looked for as ''.
    [[nodiscard]] bool loggedErrorNaming(const std::string& kind) const {
        for (const auto& l : log.lines())
            if (l.level == rf::log::Level::Error && l.text.find("'" + kind + "'") != std::string::npos) return true;
        return false;
    }

    rf::test::TempDataFolder data;
    rf::test::LogCapture log;
    rf::Engine engine;
    // Null until SetUp has run; it points at a component of the engine's scene, so it must not be
    // used once that object is destroyed.
    MyResources* resources = nullptr;
};

TEST_F(MyResourcesTest, EveryKindNameGivesItsOwnTemplate) {
    // Seven target shapes and seven features. A kind added to MyResources needs a field filled in
    // SetUp and an entry here.
    const char* kinds[] = {"Square",       "Circular",       "Triangle",          "LTriangle",
                           "RTriangle",    "LTTriangle",     "RTTriangle",        "FeatureBall",
                           "FeatureCross", "FeatureGuard",   "FeatureHorizontal", "FeatureMirror",
                           "FeatureStar",  "FeatureVertical"};
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        rf::SceneObject* t = resources->GetTemplate(kind);
        ASSERT_NE(t, nullptr);
        // Comparing names catches crossed wiring, such as LTriangle handing back the RTriangle
        // template, which the null check would let through.
        EXPECT_EQ(t->name(), std::string(kind) + " template");
    }
    EXPECT_FALSE(log.any(rf::log::Level::Error));
}

TEST_F(MyResourcesTest, AnyOtherNameGivesNoneAndAnErrorNamingIt) {
    // Letter case, spacing and near misses all count as other names; so does the ball, which has
    // a template but is no kind of a board cell.
    const char* names[] = {"square",    "SQUARE", "featureMirror", "FeatureMirror ", " Square",
                           "Triangles", "",       "Ball",          "Target",         "Feature"};
    for (const char* name : names) {
        SCOPED_TRACE(std::string("'") + name + "'");
        // Starting each round with an empty log ties the error found below to this name's own
        // call.
        log.clear();
        EXPECT_EQ(resources->GetTemplate(name), nullptr);
        EXPECT_TRUE(loggedErrorNaming(name));
    }
}

TEST_F(MyResourcesTest, AKindWhoseTemplateIsGoneGivesNone) {
    resources->FeatureStarTemplate->destroy();
    // The lookup is made after a whole frame has run, so the test covers the state once the engine
    // has had a turn following destroy().
    engine.runFrame(1.0f / 60.0f);
    EXPECT_EQ(resources->GetTemplate("FeatureStar"), nullptr);
    EXPECT_TRUE(loggedErrorNaming("FeatureStar"));
    // Losing one template must leave the other kinds usable.
    EXPECT_NE(resources->GetTemplate("FeatureBall"), nullptr);
}

TEST_F(MyResourcesTest, SelectedSkinPictureOrTheBallSpriteWhenThereIsNone) {
    const auto& skins = rf::ballSkinNames();
    // The cases below index entries 0 and 1, so the test has to stop here if there are fewer.
    ASSERT_GE(skins.size(), 2u);
    struct Case {
        std::string selected;
        rf::SpriteId expected;
    };
    // Two real skins prove that the choice is followed. The rest must end at Heart: an unknown
    // name, a real name with one letter too many, an empty one and one shaped like a path.
    const Case cases[] = {
        {std::string(skins[1]), *rf::SpriteId::ballSkin(skins[1])},
        {std::string(skins[0]), *rf::SpriteId::ballSkin(skins[0])},
        {"NoSuchSkin", rf::SpriteShape::Heart},
        {std::string(skins[1]) + "x", rf::SpriteShape::Heart},
        {"", rf::SpriteShape::Heart},
        {"../Default", rf::SpriteShape::Heart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        AG::Instance().pref.selectedBall = c.selected;
        log.clear();
        EXPECT_EQ(resources->GetSelectedSprite(), c.expected);
        ASSERT_FALSE(log.lines().empty());
        // The path is logged first and with the name exactly as selected, even when the fallback
        // is used; an empty selection gives "path:Sprites/Balls/".
        EXPECT_EQ(log.lines().front().text, "path:Sprites/Balls/" + c.selected);
        EXPECT_FALSE(log.any(rf::log::Level::Error));  // the fallback is silent
    }
}

}  // namespace
