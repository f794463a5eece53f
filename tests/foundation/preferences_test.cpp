// Preferences: defaults on first start, the exact "True" rule for switches, and a round trip through
// the disk and a fresh load.
#include "foundation/preferences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "common/platform_test_support.h"
#include "platform/store/background_writes.h"
#include "platform/store/settings.h"

using namespace rowfall;

namespace {

// Runs Preferences against the real settings store in a temporary data folder, from the first
// default values to damaged files. Constructing a Preferences loads the values and Save queues
// them for writing; settingsFile waits for the writer thread before it parses the file, so a test
// compares what really reached the disk. Each test creates its TempDataFolder before it touches
// the store. To imitate a restart, the store is reset between saving and loading, and the tests
// for bad values plant their data before the first load and capture the log around it.
nlohmann::json settingsFile(const rf::test::TempDataFolder& data) {
    rf::files::finishWrites();  // Preferences save on the writer thread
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
        // A new folder for each case keeps the keys written for one case from being seen by the
        // next.
        rf::test::TempDataFolder data;
        for (const char* key : {Preferences::SOUND_ON, Preferences::MUSIC_ON}) {
            // The missing case takes neither branch, so its key stays absent and the switch is on.
            // The number case stores the int 1, which counts as off.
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
        // Apart from isMusicOn, each value set here differs from its default, so a load that fell
        // back to the defaults would fail below.
        p.isSoundOn = false;
        p.isMusicOn = true;
        p.selectedBall = "Ball 7";
        p.StarCount = 130;
        p.BestScore = 98765;
        p.BestLevel = 321;
        p.Save();
    }
    // This call also waits for the queued write, so the file is complete before the store is reset
    // and read again.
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

namespace {

// A settings file as a player or another tool may leave it: each bad value is logged and gives its
// default, the readable values stay, and the file as it was is kept aside before it is rewritten.
TEST(PreferencesBadValuesTest, BadValuesAreLoggedTheRestIsKeptAndTheOriginalSetAside) {
    struct Case {
        const char* label;
        const char* text;
        int stars;
        bool bad;
    };
    // What counts is the value, not its spelling: 25.0 is whole and accepted, 2.5 is not. 1e10,
    // 3000000000 and -3e9 lie outside int, whose largest value 2147483647 still passes, and -4
    // fits an int but is refused as a star count.
    const Case cases[] = {
        {"a whole number with a decimal point", R"({"STAR_COUNT":25.0,"BEST_LEVEL":7})", 25, false},
        {"a number as text", R"({"STAR_COUNT":"25","BEST_LEVEL":7})", 0, true},
        {"too big", R"({"STAR_COUNT":1e10,"BEST_LEVEL":7})", 0, true},
        {"too small", R"({"STAR_COUNT":-3e9,"BEST_LEVEL":7})", 0, true},
        {"negative", R"({"STAR_COUNT":-4,"BEST_LEVEL":7})", 0, true},
        {"beyond int", R"({"STAR_COUNT":3000000000,"BEST_LEVEL":7})", 0, true},
        {"a fraction", R"({"STAR_COUNT":2.5,"BEST_LEVEL":7})", 0, true},
        {"a list", R"({"STAR_COUNT":[25],"BEST_LEVEL":7})", 0, true},
        {"the largest int", R"({"STAR_COUNT":2147483647,"BEST_LEVEL":7})", 2147483647, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        rf::test::TempDataFolder data;
        // Cuts the closing brace off the case's object and continues it with three more keys, so
        // one file holds the value under test next to readable ones and a key that Preferences
        // does not use.
        const std::string original = std::string(c.text).substr(0, std::string(c.text).size() - 1) +
                                     R"(,"SOUND_ON":"False","SELECTED_BALL":"Moon","OTHER_KEY":"kept"})";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before Preferences loads it.
        std::ofstream(data.root() / std::string(rf::Settings::kFileName)) << original;
        rf::test::LogCapture log;
        const Preferences p;
        EXPECT_EQ(p.StarCount, c.stars);
        EXPECT_EQ(p.BestLevel, 7);
        EXPECT_FALSE(p.isSoundOn);
        EXPECT_TRUE(p.isMusicOn);
        EXPECT_EQ(p.selectedBall, "Moon");

        const auto names = data.list();
        // A search from the end limited to position 0 can match only at the start, so this tests
        // for the name prefix.
        const auto aside = std::find_if(names.begin(), names.end(),
                                        [](const std::string& n) { return n.rfind("settings.json.bad-", 0) == 0; });
        EXPECT_EQ(aside != names.end(), c.bad);
        EXPECT_EQ(log.any(rf::log::Level::Warn), c.bad);
        // Without a bad value there is no file set aside, and aside equals end, which must not be
        // dereferenced below.
        if (!c.bad) continue;
        std::ifstream in(data.root() / *aside);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), original);
        bool named = false;
        for (const auto& line : log.lines()) named = named || line.text.find("STAR_COUNT") != std::string::npos;
        EXPECT_TRUE(named);
        // Rewritten with the default in the bad one's place; other keys are kept.
        const nlohmann::json now = settingsFile(data);
        EXPECT_EQ(now["STAR_COUNT"], 0);
        EXPECT_EQ(now["BEST_LEVEL"], 7);
        EXPECT_EQ(now["OTHER_KEY"], "kept");
    }
}

TEST(PreferencesBadValuesTest, AHugeBadValueIsCutShortInTheLog) {
    rf::test::TempDataFolder data;
    // Text under a key that should hold a number is a bad value, and at 100000 characters it would
    // swamp the log if it were quoted whole.
    rf::settings().setString(Preferences::STAR_COUNT, std::string(100000, '9'));
    rf::test::LogCapture log;
    const Preferences p;
    EXPECT_EQ(p.StarCount, 0);
    ASSERT_FALSE(log.lines().empty());
    // The limit applies to each line, so the long value cannot slip through in a second message
    // either.
    for (const auto& line : log.lines()) EXPECT_LT(line.text.size(), 300u);
}

}  // namespace
