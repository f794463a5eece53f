// AG: the mode-dependent board values, the day key pattern, and AG's creation (preferences loaded
// then, debug log switched by build kind, kept across scenes).
#include "foundation/ag.h"

#include <gtest/gtest.h>

#include "common/platform_test_support.h"
#include "platform/core/date.h"
#include "platform/scene/engine.h"
#include "platform/store/settings.h"

using namespace rowfall;

namespace {

class AGTest : public ::testing::Test {
  protected:
    rf::test::TempDataFolder data;
    rf::Engine engine;
};

TEST_F(AGTest, BoardValuesFollowTheGameMode) {
    struct Case {
        AG::GAME_MODE mode;
        float halfWidth;
        int columns;
        int rows;
    };
    const Case cases[] = {
        {AG::GAME_MODE::DAILY_CHALLANGE_MODE, 5.0f, 10, 20},
        {AG::GAME_MODE::NORMAL_MODE, 4.0f, 8, 20},
        {AG::GAME_MODE::DAILY_CHALLANGE_MODE, 5.0f, 10, 20},  // switching back and forth, same instance
    };
    AG& ag = AG::Instance();
    for (const Case& c : cases) {
        AG::GameMode() = c.mode;
        SCOPED_TRACE(static_cast<int>(c.mode));
        EXPECT_EQ(ag.getCameraHalfWidth(), c.halfWidth);
        EXPECT_EQ(ag.getColumnCount(), c.columns);
        EXPECT_EQ(ag.getRowCount(), c.rows);
    }
}

TEST(AGDayKey, KeepsLeadingZerosAndHasNoSeparators) {
    struct Case {
        rf::Date date;
        const char* key;
    };
    const Case cases[] = {
        {rf::Date(2027, 3, 5), "05032027"},
        {rf::Date(2026, 12, 17), "17122026"},
        {rf::Date(2020, 2, 29), "29022020"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.date.format(AG::DayFormat()), c.key);
}

TEST_F(AGTest, FirstAccessCreatesAKeptObjectAndLoadsThePreferencesThen) {
    rf::settings().setInt(Preferences::STAR_COUNT, 42);
    rf::settings().setString(Preferences::SOUND_ON, "False");

    engine.registerScene("One", [](rf::Engine&) {});
    engine.registerScene("Two", [](rf::Engine&) {});
    engine.loadSceneNow("One");

    AG& ag = AG::Instance();
    EXPECT_EQ(ag.object().name(), "AG (Singleton)");
    EXPECT_EQ(ag.pref.StarCount, 42);
    EXPECT_FALSE(ag.pref.isSoundOn);

    // Read once: later store changes do not reach the live copy, and the instance outlives scenes.
    rf::settings().setInt(Preferences::STAR_COUNT, 7);
    engine.loadSceneNow("Two");
    AG& again = AG::Instance();
    EXPECT_EQ(&again, &ag);
    EXPECT_EQ(again.pref.StarCount, 42);
}

TEST_F(AGTest, DebugLogStaysOnOnlyInDevelopmentBuilds) {
    // This build's own branch, through AG's creation.
    {
        rf::test::LogCapture capture;  // switches the log on
        (void)AG::Instance();
        EXPECT_EQ(rf::log::enabled(), rf::log::developmentBuild() || AG::KeepDebugLog());
    }
    // Both branches, whatever this build is: a players' build silences the information lines unless
    // --dev keeps them; a development build leaves them on.
    struct Case {
        bool developmentBuild;
        bool keep;
        bool on;
    };
    const bool keepBefore = AG::KeepDebugLog();
    for (const Case c : {Case{false, false, false}, Case{false, true, true}, Case{true, false, true}}) {
        SCOPED_TRACE(std::string(c.developmentBuild ? "development" : "release") + (c.keep ? " --dev" : ""));
        rf::test::LogCapture capture;
        AG::KeepDebugLog() = c.keep;
        AG::applyLogPolicy(c.developmentBuild);
        EXPECT_EQ(rf::log::enabled(), c.on);
        rf::log::info("a diagnostic line");
        EXPECT_EQ(capture.lines().size(), c.on ? 1u : 0u);
    }
    AG::KeepDebugLog() = keepBefore;
}

TEST_F(AGTest, WhileQuittingEvenALiveInstanceGivesWayToTheStandIn) {
    AG& ag = AG::Instance();
    engine.quit();
    // AG is shutting down: quit hooks reach the stand-in, whose constants and preferences still answer.
    AG& standIn = AG::Instance();
    EXPECT_NE(&standIn, &ag);
    EXPECT_EQ(standIn.getRowCount(), AG::CONF::Normal::ROW_COUNT);
}

TEST_F(AGTest, WhileQuittingWithNoInstanceAStandInKeepsPreferencesReachable) {
    engine.quit();
    AG& standIn = AG::Instance();
    EXPECT_EQ(engine.findFirst<AG>(), nullptr);  // nothing was created in the scene
    EXPECT_EQ(standIn.getColumnCount(), AG::CONF::Normal::COLUMN_COUNT);
}

}  // namespace
