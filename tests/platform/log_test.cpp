#include "platform/log/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/platform_test_support.h"

namespace {

// Counts how often it is formatted, to prove a disabled log does no formatting work.
struct Counted {
    int* formats;
};

}  // namespace

template <>
struct fmt::formatter<Counted> : fmt::formatter<int> {
    auto format(const Counted& c, format_context& ctx) const -> decltype(ctx.out()) {
        ++*c.formats;
        return fmt::formatter<int>::format(*c.formats, ctx);
    }
};

namespace {

using rf::log::Level;

void logAt(Level level, Counted c) {
    switch (level) {
        case Level::Info:
            rf::log::info("value {} at {}", c, "info");
            break;
        case Level::Warn:
            rf::log::warn("value {} at {}", c, "warn");
            break;
        case Level::Error:
            rf::log::error("value {} at {}", c, "error");
            break;
        case Level::Debug:
            rf::log::debug("value {} at {}", c, "debug");
            break;
    }
}

TEST(LogTest, InfoAndDebugOnlyWhenEnabledWarningsAndErrorsAlways) {
    struct Case {
        Level level;
        const char* word;
        bool always;
    };
    for (const Case c : {Case{Level::Info, "info", false}, Case{Level::Warn, "warn", true},
                         Case{Level::Error, "error", true}, Case{Level::Debug, "debug", false}}) {
        SCOPED_TRACE(std::string(rf::log::levelName(c.level)));
        rf::test::LogCapture capture;
        int formats = 0;

        // Switched off, an information or debug line formats nothing; a warning or an error still
        // goes out, so a release build tells the player about a full disk or a file set aside.
        rf::log::setEnabled(false);
        rf::log::setDebugEnabled(false);
        logAt(c.level, Counted{&formats});
        EXPECT_EQ(formats, c.always ? 1 : 0);
        EXPECT_EQ(capture.lines().size(), c.always ? 1u : 0u);
        capture.clear();
        formats = 0;

        // The two switches are separate: information lines on (--dev) leave the debug lines off.
        rf::log::setEnabled(true);
        logAt(c.level, Counted{&formats});
        EXPECT_EQ(capture.lines().size(), c.level == Level::Debug ? 0u : 1u);
        capture.clear();
        formats = 0;

        rf::log::setDebugEnabled(true);
        logAt(c.level, Counted{&formats});
        EXPECT_EQ(formats, 1);
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.lines()[0].level, c.level);
        EXPECT_EQ(capture.lines()[0].text, "value 1 at " + std::string(c.word));
    }
}

TEST(LogTest, WritesTimestampedLevelLinesToStderr) {
    const bool was = rf::log::enabled();
    rf::log::setEnabled(true);
    ::testing::internal::CaptureStderr();
    rf::log::info("loaded {} levels", 3);
    rf::log::warn("slow frame");
    rf::log::error("lost {}", "connection");
    const std::string out = ::testing::internal::GetCapturedStderr();
    rf::log::setEnabled(was);

    EXPECT_TRUE(rf::test::fitsShape(out,
                                    "[##:##:##.###] [info] loaded 3 levels\n"
                                    "[##:##:##.###] [warning] slow frame\n"
                                    "[##:##:##.###] [error] lost connection\n"))
        << out;
}

TEST(LogTest, DisabledWritesOnlyWarningsAndErrorsToStderr) {
    const bool was = rf::log::enabled();
    rf::log::setEnabled(false);
    ::testing::internal::CaptureStderr();
    rf::log::info("must not appear");
    rf::log::error("disk full");
    const std::string out = ::testing::internal::GetCapturedStderr();
    rf::log::setEnabled(was);
    EXPECT_TRUE(rf::test::fitsShape(out, "[##:##:##.###] [error] disk full\n")) << out;
}

}  // namespace

namespace {

TEST(LogTest, UnderARepeatLimitEachKindOfLineIsWrittenTenTimesThenCounted) {
    rf::test::LogCapture log;
    {
        const rf::log::RepeatLimit limit;
        for (int i = 0; i < 25; ++i) rf::log::warn("cell {} skipped ({})", i, "row outside the grid");
        {
            const rf::log::RepeatLimit inner;  // shares the outer count, adds no summary of its own
            for (int i = 0; i < 3; ++i) rf::log::warn("entry {} is not a name", i);
        }
        for (int i = 0; i < 12; ++i) rf::log::error("cell {} skipped ({})", i, "row outside the grid");
        rf::log::warn("entry {} is not a name", 99);
        EXPECT_EQ(log.lines().size(), 10u + 3u + 10u + 1u);  // nothing summed up before the end
    }
    std::vector<std::string> summaries;
    for (const auto& l : log.lines())
        if (l.text.find("more lines like this") != std::string::npos) summaries.push_back(l.text);
    EXPECT_EQ(summaries, (std::vector<std::string>{
                             "15 more lines like this were not written: cell {} skipped ({})",
                             "2 more lines like this were not written: cell {} skipped ({})",
                         }));
    EXPECT_EQ(log.lines()[9].text, "cell 9 skipped (row outside the grid)");
    EXPECT_EQ(log.lines()[13].level, Level::Error);
    EXPECT_EQ(log.lines()[24].level, Level::Warn);  // each count at the level of its lines
    EXPECT_EQ(log.lines()[25].level, Level::Error);
    // Without a limit every line is written.
    const std::size_t before = log.lines().size();
    for (int i = 0; i < 30; ++i) rf::log::warn("cell {} skipped ({})", i, "again");
    EXPECT_EQ(log.lines().size(), before + 30);
}

}  // namespace
