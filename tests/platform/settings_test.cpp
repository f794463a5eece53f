// The settings store: round trips through the file, damaged files set aside, wrong types read as defaults,
// and the process-wide store following the data root.
#include "platform/store/settings.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>

#include "common/platform_test_support.h"
#include "platform/store/files.h"

namespace {

namespace fs = std::filesystem;
using rf::test::TempDataFolder;

using rf::test::readRaw;
using rf::test::writeRaw;

// Passing 0 as the start makes rfind test for a prefix. The rest of the name varies, so callers
// count the matches instead of expecting an exact name.
std::vector<std::string> setAsideCopies(const TempDataFolder& folder) {
    std::vector<std::string> out;
    for (const std::string& name : folder.list()) {
        if (name.rfind("settings.json.bad-", 0) == 0) out.push_back(name);
    }
    return out;
}

TEST(SettingsTest, ValuesSurviveSaveAndAFreshLoad) {
    TempDataFolder folder;
    {
        // This store lives in its own scope, so what is read afterwards can come only from the
        // file.
        rf::Settings s;
        s.load();
        s.setString("name", "Ada");
        s.setString("empty", "");
        s.setString("unicode", "caf\xc3\xa9 \xe2\x9c\x93");
        s.setString("quotes", "a \"quoted\"\n\\ line");
        s.setInt("best", 1234);
        // The two ends of int are where a conversion on the way through the file would show first.
        s.setInt("min", INT_MIN);
        s.setInt("max", INT_MAX);
        s.setInt("overwritten", 1);
        // A later set replaces the type along with the value.
        s.setString("overwritten", "now a string");
        s.setInt("removed", 5);
        s.remove("removed");
        // Removing a key that was never set is allowed and must not stop the save.
        s.remove("never-there");
        ASSERT_TRUE(s.save());
    }
    rf::Settings s;
    s.load();
    EXPECT_EQ(s.getString("name"), "Ada");
    EXPECT_TRUE(s.has("empty"));
    // A stored empty string is a value and wins over the fallback.
    EXPECT_EQ(s.getString("empty", "fallback"), "");
    EXPECT_EQ(s.getString("unicode"), "caf\xc3\xa9 \xe2\x9c\x93");
    EXPECT_EQ(s.getString("quotes"), "a \"quoted\"\n\\ line");
    EXPECT_EQ(s.getInt("best"), 1234);
    EXPECT_EQ(s.getInt("min"), INT_MIN);
    EXPECT_EQ(s.getInt("max"), INT_MAX);
    EXPECT_EQ(s.getString("overwritten"), "now a string");
    // The key now holds a string, so reading it as an int gives the default and not the old 1.
    EXPECT_EQ(s.getInt("overwritten", -1), -1);
    EXPECT_FALSE(s.has("removed"));
    EXPECT_EQ(s.getInt("removed", 77), 77);
    // The save leaves no temporary file beside the settings.
    EXPECT_EQ(folder.list(), std::vector<std::string>{"settings.json"});

    // Empties the store in memory only; the file changes with the save that follows.
    s.clear();
    EXPECT_FALSE(s.has("name"));
    ASSERT_TRUE(s.save());
    rf::Settings again;
    again.load();
    EXPECT_FALSE(again.has("best"));
}

TEST(SettingsTest, LoadReplacesUnsavedChanges) {
    TempDataFolder folder;
    rf::Settings s;
    s.setInt("coins", 10);
    ASSERT_TRUE(s.save());
    s.setInt("coins", 99);
    s.setString("extra", "x");
    // Loading replaces the contents instead of merging: the changed value goes back to 10 and the
    // unsaved key disappears.
    s.load();
    EXPECT_EQ(s.getInt("coins"), 10);
    EXPECT_FALSE(s.has("extra"));
}

TEST(SettingsTest, MissingFileIsAnEmptyStore) {
    TempDataFolder folder;
    rf::Settings s;
    s.load();
    EXPECT_FALSE(s.has("anything"));
    EXPECT_EQ(s.getString("anything", "d"), "d");
    EXPECT_TRUE(folder.list().empty()) << "loading alone writes nothing";
}

TEST(SettingsTest, DamagedFileIsSetAsideAndTheStoreStartsEmpty) {
    // Some cases are broken JSON, others are valid JSON whose top level is not an object. The deep
    // nesting would exhaust the stack of a parser that recursed without a limit, and the last case
    // passes the size limit because its wrapper comes on top of kMaxFileBytes characters.
    const struct {
        const char* what;
        // A std::string and not a char pointer, so the case with a NUL byte keeps its full 12
        // characters instead of ending at the NUL.
        std::string text;
    } cases[] = {
        {"not json", "{\"best\": 12,"},
        {"empty file", ""},
        {"array", "[1, 2, 3]"},
        {"bare string", "\"best\""},
        {"number", "12"},
        {"bad utf-8", "{\"best\": \"\xff\xfe\"}"},
        {"nul byte", std::string("{\"best\"\0: 1}", 12)},
        {"trailing junk", "{\"best\": 1} {\"best\": 2}"},
        {"deep nesting", "{\"best\": " + std::string(200000, '[') + std::string(200000, ']') + "}"},
        {"too big", "{\"best\": \"" + std::string(rf::Settings::kMaxFileBytes, 'x') + "\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so exactly one set-aside copy is expected every time.
        TempDataFolder folder;
        writeRaw(folder.root() / "settings.json", c.text);

        // Has to exist before the load to catch the error it logs.
        rf::test::LogCapture log;
        rf::Settings s;
        s.load();
        EXPECT_TRUE(log.any(rf::log::Level::Error));
        EXPECT_FALSE(s.has("best"));
        // The default is a number found in none of the cases, so it cannot be mistaken for a value
        // rescued from the file.
        EXPECT_EQ(s.getInt("best", -3), -3);

        EXPECT_FALSE(fs::exists(folder.root() / "settings.json"));
        const auto copies = setAsideCopies(folder);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(readRaw(folder.root() / copies[0]), c.text) << "the bad file is kept as it was";

        // The store works normally afterwards.
        s.setInt("best", 8);
        ASSERT_TRUE(s.save());
        rf::Settings fresh;
        fresh.load();
        EXPECT_EQ(fresh.getInt("best"), 8);
    }
}

TEST(SettingsTest, ValuesOfTheWrongTypeReadAsTheDefault) {
    TempDataFolder folder;
    writeRaw(folder.root() / "settings.json", R"({
        "text": "hello", "int": 42, "negative": -7,
        "intAsText": "7", "textAsInt": 5, "real": 2.5, "wholeReal": 3.0,
        "tooBig": 4294967296, "tooSmall": -2147483649, "huge": 18446744073709551615,
        "bool": true, "null": null, "list": [1], "table": {"a": 1}
    })");
    rf::test::LogCapture log;
    rf::Settings s;
    s.load();
    EXPECT_FALSE(log.any(rf::log::Level::Error)) << "a readable file is not damaged";

    EXPECT_EQ(s.getString("text", "d"), "hello");
    EXPECT_EQ(s.getInt("int", 0), 42);
    EXPECT_EQ(s.getInt("negative", 0), -7);
    // Nothing is converted or cut to fit: "7" stays text, 3.0 is not an int, and 4294967296 must
    // not wrap to 0. tooSmall lies one below INT_MIN.
    const char* intDefaults[] = {"intAsText", "real", "wholeReal", "tooBig", "tooSmall", "huge",
                                 "bool",      "null", "list",      "table",  "text"};
    for (const char* key : intDefaults) {
        // The key counts as present even though its value cannot be read as an int, so has() does
        // not promise that getInt will find a number.
        EXPECT_TRUE(s.has(key)) << key;
        EXPECT_EQ(s.getInt(key, -99), -99) << key;
    }
    const char* stringDefaults[] = {"textAsInt", "int", "real", "bool", "null", "list", "table"};
    for (const char* key : stringDefaults) EXPECT_EQ(s.getString(key, "dflt"), "dflt") << key;

    // Entries the store does not understand are kept when it saves.
    s.setInt("int", 43);
    ASSERT_TRUE(s.save());
    rf::Settings again;
    again.load();
    EXPECT_EQ(again.getInt("int"), 43);
    EXPECT_TRUE(again.has("table"));
    // Values of an unexpected type do not make the file count as damaged.
    EXPECT_TRUE(setAsideCopies(folder).empty());
}

TEST(SettingsTest, InvalidUtf8IsSavedReplacedNotThrown) {
    TempDataFolder folder;
    rf::Settings s;
    s.setString("name", "bad \xff byte");
    ASSERT_TRUE(s.save());
    rf::Settings again;
    again.load();
    // The byte 0xFF cannot occur in UTF-8; it is replaced by U+FFFD, which is EF BF BD in UTF-8,
    // and the text around it is kept.
    EXPECT_EQ(again.getString("name"), "bad \xef\xbf\xbd byte");
}

TEST(SettingsTest, SaveFailureIsReportedAndKeepsTheOldFile) {
    TempDataFolder folder;
    rf::Settings s;
    s.setInt("level", 3);
    ASSERT_TRUE(s.save());
    const std::string before = readRaw(folder.root() / "settings.json");

    // Returning false makes the save fail before the new file takes the place of the old one.
    rf::test::setBeforeRename([](const fs::path&) { return false; });
    s.setInt("level", 4);
    rf::test::LogCapture log;
    EXPECT_FALSE(s.save());
    // The hook stays set until it is replaced; left in place it would make later saves fail as
    // well.
    rf::test::setBeforeRename({});
    EXPECT_TRUE(log.any(rf::log::Level::Error));
    // The file still holds level 3, byte for byte, although the store in memory has moved on to 4.
    EXPECT_EQ(readRaw(folder.root() / "settings.json"), before);
}

TEST(SettingsTest, ProcessWideStoreFollowsTheDataRoot) {
    TempDataFolder first;
    rf::settings().setInt("coins", 250);
    ASSERT_TRUE(rf::settings().save());
    // Every call returns the same object, so a change made through one is seen through the next.
    EXPECT_EQ(&rf::settings(), &rf::settings());

    {
        TempDataFolder second;  // sets a new root and resets the store
        EXPECT_FALSE(rf::settings().has("coins"));
        rf::settings().setString("only", "second");
        ASSERT_TRUE(rf::settings().save());
    }

    // The root is pointed back by hand, and the reset then drops what the store held for the
    // second folder. The first folder still exists because its object is in scope.
    rf::files::setRoot(first.root());
    rf::Settings::resetForRoot();
    // Read back from the first folder's file, which shows that the save above went there.
    EXPECT_EQ(rf::settings().getInt("coins"), 250);
    EXPECT_FALSE(rf::settings().has("only"));
}

}  // namespace
