// Preferences: defaults on first start, the exact "True" rule for switches, and a round trip through
// the disk and a fresh load.
#include "foundation/preferences.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "platform/platform_test_support.h"
#include "platform/store/settings.h"

namespace {

nlohmann::json settingsFile(const rf::test::TempDataFolder& data) {
    std::ifstream in(data.root() / std::string(rf::Settings::kFileName));
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

TEST(PreferencesTest, FirstStartGivesTheDefaults) {
    rf::test::TempDataFolder data;
    const Preferences p;
    EXPECT_TRUE(p.isSoundOn);
    EXPECT_TRUE(p.isMusicOn);
    EXPECT_EQ(p.selectedBall, "Default");
    EXPECT_EQ(p.StarCount, 0);
    EXPECT_EQ(p.BestScore, 0);
    EXPECT_EQ(p.BestLevel, 0);
}

TEST(PreferencesTest, ASwitchIsOnOnlyForTheExactTextTrueOrAMissingKey) {
    struct Case {
        const char* label;
        std::optional<std::string> text;  // none: key absent
        bool asInt = false;               // a value of the wrong type
        bool on;
    };
    const Case cases[] = {
        {"missing", std::nullopt, false, true},
        {"True", "True", false, true},
        {"False", "False", false, false},
        {"lower case", "true", false, false},
        {"upper case", "TRUE", false, false},
        {"padded", "True ", false, false},
        {"empty", "", false, false},
        {"a number", std::nullopt, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        rf::test::TempDataFolder data;
        for (const char* key : {Preferences::SOUND_ON, Preferences::MUSIC_ON}) {
            if (c.text) rf::settings().setString(key, *c.text);
            if (c.asInt) rf::settings().setInt(key, 1);
        }
        const Preferences p;
        EXPECT_EQ(p.isSoundOn, c.on);
        EXPECT_EQ(p.isMusicOn, c.on);
    }
}

TEST(PreferencesTest, SavedValuesComeBackAfterARestart) {
    rf::test::TempDataFolder data;
    {
        Preferences p;
        p.isSoundOn = false;
        p.isMusicOn = true;
        p.selectedBall = "Ball 7";
        p.StarCount = 130;
        p.BestScore = 98765;
        p.BestLevel = 321;
        p.Save();
    }
    const nlohmann::json onDisk = settingsFile(data);
    EXPECT_EQ(onDisk.at("SOUND_ON"), "False");
    EXPECT_EQ(onDisk.at("MUSIC_ON"), "True");
    EXPECT_EQ(onDisk.at("STAR_COUNT"), 130);

    rf::Settings::resetForRoot();  // a restart: the store is read from disk again
    const Preferences fresh;
    EXPECT_FALSE(fresh.isSoundOn);
    EXPECT_TRUE(fresh.isMusicOn);
    EXPECT_EQ(fresh.selectedBall, "Ball 7");
    EXPECT_EQ(fresh.StarCount, 130);
    EXPECT_EQ(fresh.BestScore, 98765);
    EXPECT_EQ(fresh.BestLevel, 321);
}

TEST(PreferencesTest, SaveWritesAllSixKeysEvenWhenNothingChanged) {
    rf::test::TempDataFolder data;
    const Preferences p;
    p.Save();
    const nlohmann::json onDisk = settingsFile(data);
    for (const char* key : {Preferences::SOUND_ON, Preferences::MUSIC_ON, Preferences::SELECTED_BALL,
                            Preferences::STAR_COUNT, Preferences::BEST_SCORE, Preferences::BEST_LEVEL}) {
        EXPECT_TRUE(onDisk.contains(key)) << key;
    }
    EXPECT_EQ(onDisk.at("SELECTED_BALL"), "Default");
}

}  // namespace
