// The command line: every option, the data folder's environment fallback, --help, --version and
// the messages for nonsense.
#include "app/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/platform_test_support.h"

using namespace rowfall;

namespace {

// Feeds made-up argument lists to the command-line parser inside the test process and checks what
// comes back: a filled set of options, or an exit code with its message. parse() puts a program
// name in front, catches both output streams and packs the outcome into a Parsed. options() is
// null when the parser answered with an exit code, so tests that read several fields assert on it
// first and print err if that fails. The Options fixture holds ROWFALL_DATA_DIR at nullopt, since
// the parser also reads the environment; the window size and echo helpers are called directly.
struct Parsed {
    std::variant<rowfall::AppOptions, int> result;
    std::string out;
    std::string err;

    // The pointer looks into this Parsed. In a line such as parse({}).options()->dataDir the
    // temporary lives to the end of the full expression, which is long enough for the comparison.
    [[nodiscard]] const rowfall::AppOptions* options() const { return std::get_if<rowfall::AppOptions>(&result); }
    // -1 means the variant holds options, which keeps an accepted command line apart from the 0
    // that --help and --version give.
    [[nodiscard]] int exitCode() const { return std::holds_alternative<int>(result) ? std::get<int>(result) : -1; }
};

Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "rowfall");
    std::vector<const char*> argv;
    // These pointers refer to the strings in args, so args must not grow or change between this
    // loop and the parseOptions call.
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    auto result = rowfall::parseOptions(static_cast<int>(argv.size()), argv.data(), out, err);
    return {std::move(result), out.str(), err.str()};
}

class Options : public ::testing::Test {
  protected:
    // Built before the test body and destroyed after it. Without it a ROWFALL_DATA_DIR in the
    // caller's shell would fill dataDir and break the default test.
    rf::test::ScopedEnv noDataDir{"ROWFALL_DATA_DIR", std::nullopt};
};

TEST_F(Options, DefaultsWithNoArguments) {
    const auto p = parse({});
    ASSERT_NE(p.options(), nullptr) << p.err;
    const auto& o = *p.options();
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.seed.has_value());
    EXPECT_EQ(o.dataDir, "");
    EXPECT_EQ(o.scene, "");
    EXPECT_EQ(o.script, "");
    EXPECT_FALSE(o.dev);
    EXPECT_EQ(o.windowWidth, 540);
    EXPECT_EQ(o.windowHeight, 960);
}

TEST_F(Options, EveryOptionLandsInItsField) {
    // The parser refuses a script path that does not exist, so this needs a real file. The process
    // id in the name keeps test processes running side by side from sharing it.
    const auto script =
        std::filesystem::temp_directory_path() / ("rowfall-options-" + std::to_string(::getpid()) + ".txt");
    // The unnamed stream closes at the end of this statement, so the text is on disk before
    // parse() runs.
    std::ofstream(script) << "quit\n";
    // The values sit at the edges: the seed is 2^64 - 1, the largest that fits, the folder has a
    // space in it, and the size uses a capital X.
    const auto p = parse({"--headless", "--seed", "18446744073709551615", "--data-dir", "/tmp/rf data", "--scene",
                          "DailyChallenge", "--script", script.string(), "--dev", "--window", "720X1280"});
    // Removed before the assertion below, because a failing ASSERT leaves the test at once and the
    // file would stay behind. From here on the path is just compared as text.
    std::filesystem::remove(script);
    ASSERT_NE(p.options(), nullptr) << p.err;
    const auto& o = *p.options();
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.seed, 18446744073709551615u);
    EXPECT_EQ(o.dataDir, "/tmp/rf data");
    EXPECT_EQ(o.scene, "DailyChallenge");
    EXPECT_EQ(o.script, script.string());
    EXPECT_TRUE(o.dev);
    EXPECT_EQ(o.windowWidth, 720);
    EXPECT_EQ(o.windowHeight, 1280);
}

TEST_F(Options, SeedIsPlainDecimal) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> seed;  // nullopt: refused
    };
    // 18446744073709551616 is one past the largest 64-bit value, so it must be refused and not
    // wrap round to 0. Signs, hex, fractions, words and the empty string are refused too.
    const Case cases[] = {
        {"0", 0u},
        {"42", 42u},
        {"010", 10u},  // not octal
        {"-1", std::nullopt},
        {"0x10", std::nullopt},
        {"18446744073709551616", std::nullopt},
        {"4.5", std::nullopt},
        {"", std::nullopt},
        {"seven", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto p = parse({"--seed", c.text});
        if (c.seed) {
            ASSERT_NE(p.options(), nullptr) << p.err;
            EXPECT_EQ(p.options()->seed, c.seed);
        } else {
            EXPECT_EQ(p.options(), nullptr);
            EXPECT_NE(p.exitCode(), 0);
            EXPECT_NE(p.err.find("--seed"), std::string::npos) << p.err;
        }
    }
}

TEST_F(Options, DataDirFallsBackToTheEnvironment) {
    // Lies inside the fixture's own setting of the same variable and ends first. The flag wins
    // when both are given.
    rf::test::ScopedEnv env{"ROWFALL_DATA_DIR", "/from/env"};
    ASSERT_NE(parse({}).options(), nullptr);
    EXPECT_EQ(parse({}).options()->dataDir, "/from/env");
    EXPECT_EQ(parse({"--data-dir", "/from/flag"}).options()->dataDir, "/from/flag");
}

TEST(WindowSize, AcceptsWidthByHeightAndRejectsNonsense) {
    struct Case {
        const char* text;
        // 0 can serve as the mark for a refusal because the smallest accepted side is 64.
        int width, height;  // 0: refused
        const char* errorPart;
    };
    // There are two messages, one for the shape and one for the range. "0x960" has the right shape
    // and fails on range, while the 23-digit width is too long to read as a number and gets the
    // shape message. Both limits, 64 and 8192, are themselves accepted.
    const Case cases[] = {
        {"540x960", 540, 960, ""},
        {"64X8192", 64, 8192, ""},
        {"540", 0, 0, "expected WIDTHxHEIGHT in pixels, like 540x960, got '540'"},
        {"540x", 0, 0, "expected WIDTHxHEIGHT"},
        {"x960", 0, 0, "expected WIDTHxHEIGHT"},
        {"-540x960", 0, 0, "expected WIDTHxHEIGHT"},
        {"540x960x2", 0, 0, "expected WIDTHxHEIGHT"},
        {"540 x 960", 0, 0, "expected WIDTHxHEIGHT"},
        {"wide", 0, 0, "expected WIDTHxHEIGHT"},
        {"0x960", 0, 0, "each side must be 64 to 8192 pixels, got '0x960'"},
        {"540x99999", 0, 0, "each side must be 64 to 8192 pixels"},
        {"99999999999999999999999x1", 0, 0, "expected WIDTHxHEIGHT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto size = rowfall::parseWindowSize(c.text, error);
        if (c.width) {
            ASSERT_TRUE(size.has_value()) << error;
            // The extra parentheses keep the comma inside the braces from splitting the macro's
            // arguments.
            EXPECT_EQ(*size, (std::pair{c.width, c.height}));
        } else {
            EXPECT_FALSE(size.has_value());
            EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        }
    }
}

TEST_F(Options, ErrorsPrintAMessageAndGiveAFailingExitCode) {
    struct Case {
        std::vector<std::string> args;
        const char* errorPart;
    };
    const Case cases[] = {
        {{"--window", "big"}, "expected WIDTHxHEIGHT in pixels, like 540x960, got 'big'"},
        {{"--window", "10x10"}, "each side must be 64 to 8192 pixels"},
        {{"--script", "/no/such/script.txt"}, "--script"},
        {{"--seed"}, "--seed"},
        {{"--fly"}, "--fly"},
        {{"extra"}, "extra"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const auto p = parse(c.args);
        EXPECT_EQ(p.options(), nullptr);
        EXPECT_NE(p.exitCode(), 0);
        EXPECT_NE(p.err.find(c.errorPart), std::string::npos) << p.err;
    }
}

TEST_F(Options, ExportSoundsTakesAFolderAndIsListedInTheHelp) {
    const auto p = parse({"--export-sounds", "/tmp/rf sounds"});
    ASSERT_NE(p.options(), nullptr) << p.err;
    EXPECT_EQ(p.options()->exportSoundsDir, "/tmp/rf sounds");
    // An empty folder is how a run without the flag looks.
    EXPECT_TRUE(parse({}).options()->exportSoundsDir.empty());
    EXPECT_NE(parse({"--help"}).out.find("--export-sounds"), std::string::npos);
    EXPECT_NE(parse({"--export-sounds"}).exitCode(), 0) << "the folder is required";
}

TEST_F(Options, HelpAndVersionPrintAndExitCleanly) {
    // Help and version come back as an exit code of 0 and not as options, with their text on the
    // output stream.
    const auto help = parse({"--help"});
    EXPECT_EQ(help.exitCode(), 0);
    for (const char* option :
         {"--headless", "--seed", "--data-dir", "--scene", "--script", "--dev", "--window", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;

    const auto version = parse({"--version"});
    EXPECT_EQ(version.exitCode(), 0);
    EXPECT_NE(version.out.find(rowfall::versionString()), std::string::npos) << version.out;
}

}  // namespace

namespace {

// Every bad command line: one line on stderr, status 2, echoed input cut short.
TEST_F(Options, BadCommandLinesAreOneLineWithStatusTwo) {
    // Far longer than the 200-byte limit checked below, so a message that echoed it whole would
    // fail.
    const std::string huge(5000, 'z');
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--seed", "-1"},
        {"--seed", huge},
        {"--window", "10x10"},
        {"--window", huge},
        {"--scene"},
        {"--scene", ""},
        {"--today", huge},
        {"--script", "/no/such/" + huge},
        {"--" + huge},
        {"--seed", "4\nsecond line\r\x1b[2J"},
    };
    for (const auto& args : cases) {
        // The trace is cut to 30 characters as well, or a failure would print the 5000-character
        // input.
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1].substr(0, 30) : ""));
        const auto p = parse(args);
        EXPECT_EQ(p.options(), nullptr);
        EXPECT_EQ(p.exitCode(), rowfall::kUsageErrorStatus);
        EXPECT_TRUE(p.out.empty()) << p.out;
        // This has to be an ASSERT, since back() on an empty string is undefined.
        ASSERT_FALSE(p.err.empty());
        EXPECT_EQ(p.err.back(), '\n');
        // Together with the check on back(), a count of one means the newline in the last seed
        // case did not reach the message as a line break.
        EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 1) << p.err;
        EXPECT_EQ(p.err.rfind("rowfall: ", 0), 0u) << p.err;
        EXPECT_LT(p.err.size(), 200u) << p.err;
        // Catches the carriage return and the escape byte of the last case. Where char is signed,
        // bytes from 0x80 up are negative, and c >= 0 keeps them from being counted as control
        // bytes.
        EXPECT_EQ(std::count_if(p.err.begin(), p.err.end(), [](char c) { return c != '\n' && c >= 0 && c < 0x20; }), 0);
    }
    EXPECT_NE(parse({"--scene", ""}).err.find("scene"), std::string::npos);
}

TEST(EchoInput, CutsTo80CharactersAndHidesControlBytes) {
    EXPECT_EQ(rowfall::echoInput("Start"), "Start");
    // One question mark stands in for one control byte, so four characters go in and four come
    // out.
    EXPECT_EQ(rowfall::echoInput("a\nb\x01"), "a?b?");
    const std::string cut = rowfall::echoInput(std::string(200, 'x'));
    // 200 characters become the first 80 plus three dots, 83 in all; the dots come on top of the
    // limit.
    EXPECT_EQ(cut, std::string(80, 'x') + "...");
}

TEST_F(Options, RewardVideoSettingsComeFromTheFlagsOrTheEnvironmentAndNonsenseIsRefused) {
    const auto defaults = parse({});
    ASSERT_NE(defaults.options(), nullptr);
    EXPECT_EQ(defaults.options()->adsLoadMs, 1500);
    EXPECT_EQ(defaults.options()->adsFill, 0.9);
    EXPECT_EQ(defaults.options()->adsVideoSeconds, 5);

    // 0 milliseconds and a fill of exactly 1 are allowed ends of their ranges, while the refused
    // list below has a video of 0 seconds.
    const auto flags = parse({"--ads-load-ms", "0", "--ads-fill", "1", "--ads-video-seconds", "2"});
    ASSERT_NE(flags.options(), nullptr);
    EXPECT_EQ(flags.options()->adsLoadMs, 0);
    EXPECT_EQ(flags.options()->adsFill, 1.0);
    EXPECT_EQ(flags.options()->adsVideoSeconds, 2);
    {
        // The inner block ends these two settings before the refused cases run. 0.25 has an exact
        // binary form, so comparing with EXPECT_EQ holds.
        rf::test::ScopedEnv fill{"ROWFALL_ADS_FILL", "0.25"};
        rf::test::ScopedEnv load{"ROWFALL_ADS_LOAD_MS", "200"};
        const auto env = parse({});
        ASSERT_NE(env.options(), nullptr);
        EXPECT_EQ(env.options()->adsFill, 0.25);
        EXPECT_EQ(env.options()->adsLoadMs, 200);
    }
    // The first entry spells out its type so the list's element type can be deduced; the other
    // braces convert to it. "nan" needs its own case because it compares false with both ends of a
    // range, and 99999999999 does not fit in 32 bits.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--ads-fill", "nan"},
                                                {"--ads-fill", "1.5"},
                                                {"--ads-fill", "-0.1"},
                                                {"--ads-load-ms", "-1"},
                                                {"--ads-load-ms", "99999999999"},
                                                {"--ads-video-seconds", "0"}}) {
        SCOPED_TRACE(bad[0] + " " + bad[1]);
        const auto p = parse(bad);
        EXPECT_EQ(p.options(), nullptr);
        EXPECT_NE(p.exitCode(), 0);
        EXPECT_NE(p.err.find(bad[0]), std::string::npos) << p.err;
    }
}

}  // namespace

namespace {

TEST_F(Options, TodayTakesARealDayAndGenerateDaysIsAFlag) {
    EXPECT_EQ(parse({"--today", "29022020"}).options()->today, "29022020");
    EXPECT_TRUE(parse({}).options()->today.empty());
    // In order: a day February lacks, seven digits, separators, day 0 and month 13. The accepted
    // 29022020 above is a leap day, so the check has to know the year.
    for (const char* bad : {"30022020", "2902202", "29-02-2020", "00012020", "01132020"}) {
        SCOPED_TRACE(bad);
        const auto p = parse({"--today", bad});
        EXPECT_NE(p.exitCode(), 0);
        EXPECT_NE(p.err.find("ddMMyyyy"), std::string::npos) << p.err;
    }
    EXPECT_TRUE(parse({"--generate-days"}).options()->generateDays);
    EXPECT_FALSE(parse({}).options()->generateDays);
    EXPECT_NE(parse({"--help"}).out.find("--generate-days"), std::string::npos);
}

}  // namespace
