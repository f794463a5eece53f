// Seeded random numbers (repeatable, in bounds, both ends of the real range reachable) and calendar dates.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>
#include <set>
#include <vector>

#include "common/platform_test_support.h"
#include "platform/core/date.h"
#include "platform/core/random.h"

namespace {

using rf::Date;
using rf::Random;

// ---- random

// Reference values computed with an independent implementation of the 64-bit Mersenne Twister and
// the same rejection arithmetic. Any change here breaks replays of recorded seeds.
TEST(RandomTest, SequenceForASeedIsFixed) {
    // All fourteen draws come from one generator in this order, so a step that consumes one draw
    // more or fewer shifts every expectation after it.
    Random r(20270101);
    const int expectedInts[] = {30, 0, 66, 94, 29, 90, 50, 35};
    for (int e : expectedInts) EXPECT_EQ(r.range(0, 100), e);
    const int expectedWide[] = {1865095970, -569083573, 2139933752};
    // INT_MAX - INT_MIN is 2^32 - 1, which does not fit in an int, so these values also pin the
    // arithmetic for the widest range.
    for (int e : expectedWide) EXPECT_EQ(r.range(INT_MIN, INT_MAX), e);
    const float steps[] = {6688651.0f, 9823824.0f, 15311333.0f};
    // 16777216 is 2^24. Multiplying a float by a power of two is exact here, so a draw made of
    // 2^-24 steps becomes a whole number and can be compared without a tolerance.
    for (float e : steps) EXPECT_EQ(r.value() * 16777216.0f, e);
}

TEST(RandomTest, SameSeedRepeatsAndReseedingRestarts) {
    // Interleaves the integer range, the unit real and the real range, so the three must share one
    // stream of state. Widening int and float to double loses nothing, which makes comparing the
    // vectors exact.
    auto draw = [](Random& r) {
        std::vector<double> out;
        for (int i = 0; i < 500; ++i) {
            out.push_back(r.range(-50, 50));
            out.push_back(r.value());
            out.push_back(r.range(-3.0f, 8.0f));
        }
        return out;
    };
    Random a(99);
    Random b(99);
    Random c(100);
    const auto first = draw(a);
    EXPECT_EQ(first, draw(b));
    EXPECT_NE(first, draw(c));
    // By now a has produced 1500 values. Seeding must discard that progress completely for the
    // same 1500 to come out again.
    a.seed(99);
    EXPECT_EQ(first, draw(a));

    rf::rng().seed(99);
    EXPECT_EQ(first, draw(rf::rng())) << "the process-wide generator behaves like any other";
}

TEST(RandomTest, IntegerRangeExcludesTheMaximum) {
    const struct {
        int min;
        int max;
    } cases[] = {{0, 1}, {0, 2}, {-3, 3}, {7, 10}, {INT_MAX - 2, INT_MAX}, {INT_MIN, INT_MIN + 3}, {-1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.min << ", " << c.max << ")");
        // A fixed seed gives the same 2000 draws on each run, so the coverage check below cannot
        // pass one time and fail the next.
        Random r(5);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = r.range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        // The number of distinct values must equal the width of the half-open interval: [-3, 3)
        // holds -3 to 2, so 6. Widening before the subtraction keeps a wide interval added to the
        // table from overflowing int.
        EXPECT_EQ(static_cast<long long>(seen.size()), static_cast<long long>(c.max) - c.min) << "every value drawn";
    }
}

TEST(RandomTest, EmptyOrReversedIntegerRangeGivesTheMinimum) {
    Random r(1);
    const struct {
        int min;
        int max;
    } cases[] = {{5, 5}, {5, 3}, {INT_MAX, INT_MIN}, {0, -1}, {INT_MIN, INT_MIN}};
    // Equal bounds and a maximum below the minimum both fall back to the minimum. The pair
    // INT_MAX, INT_MIN matters because subtracting those bounds as ints would overflow.
    for (const auto& c : cases) EXPECT_EQ(r.range(c.min, c.max), c.min) << c.min << ", " << c.max;
}

TEST(RandomTest, FullIntRangeIsNotBiasedTowardOneEnd) {
    Random r(11);
    int negative = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) negative += r.range(INT_MIN, INT_MAX) < 0 ? 1 : 0;
    // About 10000 of the 20000 draws should be negative, and 1000 either way is accepted. The
    // standard deviation is about 71, so a failure means real bias and not chance.
    EXPECT_NEAR(negative, n / 2, n / 20);
}

TEST(RandomTest, SmallRangeIsEvenlySpread) {
    Random r(3);
    int counts[10] = {};
    const int n = 100000;
    // counts has slots 0 to 9, so using the draw as an index relies on the maximum, 10, being
    // excluded.
    for (int i = 0; i < n; ++i) ++counts[r.range(0, 10)];
    // Each bucket expects 10000 hits and may be off by 1000, roughly ten standard deviations of
    // about 95.
    for (int k = 0; k < 10; ++k) EXPECT_NEAR(counts[k], n / 10, n / 100) << "bucket " << k;
}

TEST(RandomTest, RealsStayInsideBothInclusiveBounds) {
    Random r(8);
    for (int i = 0; i < 20000; ++i) {
        const float v = r.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        // If v is k / 2^24, scaling gives k back exactly and floor leaves it alone. A value with
        // finer steps would keep a fraction and fail.
        ASSERT_EQ(std::floor(v * 16777216.0f), v * 16777216.0f) << "a whole number of 2^-24 steps";
        const float f = r.range(-2.5f, 7.25f);
        ASSERT_GE(f, -2.5f);
        ASSERT_LE(f, 7.25f);
        const float g = r.range(4.0f, -1.0f);  // bounds in either order
        ASSERT_GE(g, -1.0f);
        ASSERT_LE(g, 4.0f);
    }
    EXPECT_EQ(r.range(3.5f, 3.5f), 3.5f);
}

// Seeds whose first real draw is exactly 1 and exactly 0 (found by search and checked against the
// independent implementation): both ends of [0, 1] really come out, and range() maps them onto its bounds.
TEST(RandomTest, BothEndsOfTheRealRangeAreReachable) {
    constexpr std::uint64_t kSeedDrawingOne = 40838795;
    constexpr std::uint64_t kSeedDrawingZero = 56816690;
    // Each check builds a new generator, because the seeds give these results on their first draw
    // only as far as this test relies on them.
    EXPECT_EQ(Random(kSeedDrawingOne).value(), 1.0f);
    EXPECT_EQ(Random(kSeedDrawingZero).value(), 0.0f);

    // Plain min + t * (max - min) can miss the upper bound by rounding. For -1e6 and 3.3 the float
    // width becomes 1000003.3125, so t = 1 would give 3.3125. The last pair is reversed, and a
    // draw of 1 must still give its second bound, -4.1.
    const struct {
        float min;
        float max;
    } bounds[] = {{-2.5f, 7.3f}, {0.1f, 0.7f}, {-1e6f, 3.3f}, {9.0f, -4.1f}};
    for (const auto& b : bounds) {
        EXPECT_EQ(Random(kSeedDrawingOne).range(b.min, b.max), b.max);
        EXPECT_EQ(Random(kSeedDrawingZero).range(b.min, b.max), b.min);
    }
}

// ---- dates

struct Ymd {
    // Bare numbers instead of a Date, so the tables state expected fields without passing them
    // through the constructor's clamping.
    int y, m, d;
};

// Compares the calendar day and leaves the time of day unchecked. The checks are non-fatal, so a
// wrong date reports each field that differs.
void expectDate(const Date& date, Ymd want) {
    EXPECT_EQ(date.year(), want.y);
    EXPECT_EQ(date.month(), want.m);
    EXPECT_EQ(date.day(), want.d);
}

TEST(DateTest, AddDaysCrossesMonthsYearsAndLeapDays) {
    // The February rows cover the leap rules: 2024 divides by 4, 1900 by 100 but not 400, 2000 by
    // 400. The jump of 146097 days is one full 400-year cycle, 400 * 365 + 97 leap days, so it
    // lands on the same month and day.
    const struct {
        Ymd from;
        int days;
        Ymd to;
    } cases[] = {
        {{2027, 1, 31}, 1, {2027, 2, 1}},     {{2024, 2, 28}, 1, {2024, 2, 29}},
        {{2023, 2, 28}, 1, {2023, 3, 1}},     {{2000, 2, 28}, 1, {2000, 2, 29}},
        {{1900, 2, 28}, 1, {1900, 3, 1}},     {{2026, 12, 31}, 1, {2027, 1, 1}},
        {{2027, 1, 1}, -1, {2026, 12, 31}},   {{2024, 3, 1}, -1, {2024, 2, 29}},
        {{2024, 1, 1}, 366, {2025, 1, 1}},    {{2023, 1, 1}, 365, {2024, 1, 1}},
        {{2027, 1, 15}, 0, {2027, 1, 15}},    {{1970, 1, 1}, -1, {1969, 12, 31}},
        {{2000, 1, 1}, 146097, {2400, 1, 1}}, {{2027, 6, 15}, -10000, {2000, 1, 28}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.y << "-" << c.from.m << "-" << c.from.d << " + " << c.days);
        expectDate(Date(c.from.y, c.from.m, c.from.d).addDays(c.days), c.to);
    }
    const Date withTime = Date(2026, 12, 31, 23, 59, 58).addDays(1);
    EXPECT_EQ(withTime, Date(2027, 1, 1, 23, 59, 58)) << "time of day is kept";
}

TEST(DateTest, AddMonthsAndYearsClampToTheMonthEnd) {
    // A row uses months or years, not both. The target month is found first and the day is then
    // cut to its length: 31 January 2027 plus 13 months reaches February 2028, where 31 becomes
    // 29.
    const struct {
        Ymd from;
        int months;
        int years;
        Ymd to;
    } cases[] = {
        {{2027, 1, 31}, 1, 0, {2027, 2, 28}},    {{2024, 1, 31}, 1, 0, {2024, 2, 29}},
        {{2027, 3, 31}, -1, 0, {2027, 2, 28}},   {{2027, 10, 31}, 1, 0, {2027, 11, 30}},
        {{2027, 12, 15}, 1, 0, {2028, 1, 15}},   {{2027, 1, 15}, -1, 0, {2026, 12, 15}},
        {{2027, 1, 31}, 13, 0, {2028, 2, 29}},   {{2027, 5, 31}, -25, 0, {2025, 4, 30}},
        {{2027, 8, 31}, 0, 0, {2027, 8, 31}},    {{2027, 1, 31}, 120, 0, {2037, 1, 31}},
        {{2024, 2, 29}, 0, 1, {2025, 2, 28}},    {{2024, 2, 29}, 0, 4, {2028, 2, 29}},
        {{2024, 2, 29}, 0, -100, {1924, 2, 29}}, {{2000, 2, 29}, 0, 100, {2100, 2, 28}},
        {{2027, 7, 4}, 0, -27, {2000, 7, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.y << "-" << c.from.m << "-" << c.from.d << " +" << c.months << "m +"
                                        << c.years << "y");
        const Date from(c.from.y, c.from.m, c.from.d, 8, 30, 0);
        // A non-zero year count selects addYears. The row with two zeros therefore goes through
        // addMonths(0), which must leave 31 August unchanged.
        const Date to = c.years != 0 ? from.addYears(c.years) : from.addMonths(c.months);
        expectDate(to, c.to);
        EXPECT_EQ(to.hour(), 8);
        EXPECT_EQ(to.minute(), 30);
    }
}

TEST(DateTest, ArithmeticStopsAtTheCalendarEnds) {
    // Extreme offsets must saturate, since 2027 + INT_MAX already overflows an int. Day steps stop
    // at the first or last day of years 1 to 9999. Month steps stop at the first or last month but
    // keep day 31, and year steps keep month and day.
    expectDate(Date(9999, 12, 30).addDays(INT_MAX), {9999, 12, 31});
    expectDate(Date(1, 1, 2).addDays(INT_MIN), {1, 1, 1});
    expectDate(Date(2027, 5, 31).addMonths(INT_MAX), {9999, 12, 31});
    expectDate(Date(2027, 5, 31).addMonths(INT_MIN), {1, 1, 31});
    expectDate(Date(2027, 5, 31).addYears(INT_MAX), {9999, 5, 31});
    expectDate(Date(2027, 5, 31).addYears(INT_MIN), {1, 5, 31});
}

TEST(DateTest, DayOfWeekOfKnownDates) {
    // Weekdays count from Sunday as 0: 1970-01-01 was a Thursday, so 4, and 1969-07-20 a Sunday,
    // so 0.
    const struct {
        Ymd date;
        int weekday;
    } cases[] = {
        {{1970, 1, 1}, 4},   {{2000, 1, 1}, 6}, {{2024, 2, 29}, 4}, {{2027, 1, 1}, 5},   {{1969, 7, 20}, 0},
        {{2026, 12, 25}, 5}, {{2027, 1, 5}, 2}, {{1, 1, 1}, 1},     {{9999, 12, 31}, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Date(c.date.y, c.date.m, c.date.d).dayOfWeek(), c.weekday)
            << c.date.y << "-" << c.date.m << "-" << c.date.d;
    }
}

// Every day over three centuries agrees with the standard library's calendar on day number and weekday.
TEST(DateTest, AgreesWithTheStandardCalendarDayByDay) {
    namespace chr = std::chrono;
    Date d(1900, 1, 1);
    int lastWeekday = d.dayOfWeek();
    for (int i = 0; i < 365 * 300; ++i) {
        const chr::year_month_day ymd{chr::year{d.year()}, chr::month{static_cast<unsigned>(d.month())},
                                      chr::day{static_cast<unsigned>(d.day())}};
        ASSERT_TRUE(ymd.ok()) << d.format("yyyy-MM-dd");
        const chr::sys_days days{ymd};
        // sys_days counts from 1970-01-01, so dayNumber must use the same zero point and be
        // negative for earlier dates.
        ASSERT_EQ(d.dayNumber(), days.time_since_epoch().count());
        ASSERT_EQ(static_cast<unsigned>(d.dayOfWeek()), chr::weekday{days}.c_encoding());
        const chr::year_month_day_last monthEnd{ymd.year(), chr::month_day_last{ymd.month()}};
        // Compares two yes-or-no answers on each day, so a month end reported too early fails as
        // well as one that is missed.
        ASSERT_EQ(d.day() == Date::daysInMonth(d.year(), d.month()), monthEnd.day() == ymd.day());
        const Date next = d.addDays(1);
        ASSERT_LT(d, next);
        // The library date is built from d's own fields and would agree even if addDays skipped a
        // day. Requiring the next weekday, with 6 wrapping to 0, catches that.
        ASSERT_EQ(next.dayOfWeek(), (lastWeekday + 1) % 7);
        lastWeekday = next.dayOfWeek();
        d = next;
    }
}

TEST(DateTest, DaysInMonth) {
    // Months 0 and 13 give 0 days; this function does not clamp the month as the constructor does.
    const struct {
        int y, m, days;
    } cases[] = {
        {2027, 1, 31}, {2027, 2, 28}, {2024, 2, 29},  {2000, 2, 29},  {1900, 2, 28}, {2100, 2, 28}, {2027, 4, 30},
        {2027, 6, 30}, {2027, 9, 30}, {2027, 11, 30}, {2027, 12, 31}, {2027, 0, 0},  {2027, 13, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Date::daysInMonth(c.y, c.m), c.days) << c.y << "-" << c.m;
}

TEST(DateTest, ConstructorClampsOutOfRangeFields) {
    // Month and year are clamped before the day, so the day limit is that of the corrected month:
    // month 13, day 40 becomes December and then 31. Hours, minutes and seconds are clamped
    // separately, without carrying into the next field.
    EXPECT_EQ(Date(2027, 2, 31), Date(2027, 2, 28));
    EXPECT_EQ(Date(2027, 13, 40), Date(2027, 12, 31));
    EXPECT_EQ(Date(2027, 0, 0), Date(2027, 1, 1));
    EXPECT_EQ(Date(0, 5, 5), Date(1, 5, 5));
    EXPECT_EQ(Date(2027, 1, 1, 25, -1, 61), Date(2027, 1, 1, 23, 0, 59));
}

TEST(DateTest, FormatPatterns) {
    // Single-digit fields make padded and unpadded patterns give different text. The length of a
    // letter run picks the form: d gives 5, dd 05, ddd Tue and dddd Tuesday. Characters outside
    // the pattern letters are copied through.
    const Date date(2027, 1, 5, 9, 3, 7);
    const struct {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"ddMMyyyy", "05012027"},
        {"dd", "05"},
        {"d", "5"},
        {"MM", "01"},
        {"M", "1"},
        {"yyyy", "2027"},
        {"yy", "27"},
        {"MMMM", "January"},
        {"MMM", "Jan"},
        {"dddd", "Tuesday"},
        {"ddd", "Tue"},
        {"d MMMM yyyy", "5 January 2027"},
        {"yyyyMMdd-HHmmss", "20270105-090307"},
        {"H:m:s", "9:3:7"},
        {"", ""},
        {"[x] #1, ok", "[x] #1, ok"},
    };
    for (const auto& c : cases) EXPECT_EQ(date.format(c.pattern), c.text) << "pattern '" << c.pattern << "'";

    const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                            "July",    "August",   "September", "October", "November", "December"};
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(Date(2026, m, 12).format("MMMM"), months[m - 1]);
    EXPECT_EQ(Date(2026, 12, 25, 23, 59, 0).format("dd/MM/yyyy HH:mm"), "25/12/2026 23:59");
    EXPECT_EQ(Date(7, 3, 4).format("yyyy"), "0007");
}

TEST(DateTest, ParseAcceptsOnlyRealEightDigitDays) {
    const struct {
        const char* text;
        Ymd date;
    } valid[] = {{"01012027", {2027, 1, 1}},
                 {"29022024", {2024, 2, 29}},
                 {"31122099", {2099, 12, 31}},
                 {"15070001", {1, 7, 15}},
                 {"31129999", {9999, 12, 31}}};
    for (const auto& c : valid) {
        SCOPED_TRACE(c.text);
        const auto parsed = Date::parse(c.text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, Date(c.date.y, c.date.m, c.date.d));
    }

    // These are std::string so that one row can hold a null byte inside its eight characters. That
    // literal is split because \0 followed by 027 would be read as a longer octal escape. Signs,
    // spaces and 0x are listed because common number parsers accept them.
    const std::string invalid[] = {
        "32012027",
        "29022023",
        "29021900",
        "00012027",
        "01002027",
        "01132027",
        "31042027",
        "01010000",
        "1234567",
        "123456789",
        "abcdefgh",
        "0101202a",
        " 1012027",
        "1012027 ",
        "",
        "01012027\n",
        "-1012027",
        "+1012027",
        "0x012027",
        "01-01-27",
        std::string("0101\0"
                    "027",
                    8),
        "\xd9\xa1"
        "012027",
    };
    for (const std::string& text : invalid) EXPECT_FALSE(Date::parse(text).has_value()) << "'" << text << "'";
    // The text is a good day under the default pattern, so the refusal can come only from the
    // pattern argument.
    EXPECT_FALSE(Date::parse("01012027", "yyyyMMdd").has_value()) << "unknown patterns are refused";
}

TEST(DateTest, FormatThenParseIsTheSameDay) {
    // The starting time is not midnight, so the round trip must drop it, which is why the result
    // is compared with startOfDay. The 1200 days include 29 February 2024.
    Date d(2023, 11, 20, 13, 45, 10);
    for (int i = 0; i < 1200; ++i, d = d.addDays(1)) {
        const auto back = Date::parse(d.format("ddMMyyyy"));
        ASSERT_TRUE(back.has_value()) << d.format("ddMMyyyy");
        ASSERT_EQ(*back, d.startOfDay());
    }
}

TEST(DateTest, ComparesChronologically) {
    const Date ordered[] = {
        Date(2026, 12, 31, 23, 59, 59), Date(2027, 1, 1), Date(2027, 1, 1, 0, 0, 1), Date(2027, 1, 1, 0, 1, 0),
        Date(2027, 1, 1, 1, 0, 0),      Date(2027, 1, 2), Date(2027, 2, 1),          Date(2028, 1, 1)};
    // The array is in ascending order, so comparing indices gives the expected answer for all 64
    // pairs, including each date with itself.
    for (std::size_t i = 0; i < std::size(ordered); ++i) {
        for (std::size_t j = 0; j < std::size(ordered); ++j) {
            EXPECT_EQ(ordered[i] < ordered[j], i < j) << i << " vs " << j;
            EXPECT_EQ(ordered[i] == ordered[j], i == j) << i << " vs " << j;
            EXPECT_EQ(ordered[i] >= ordered[j], i >= j) << i << " vs " << j;
        }
    }
}

TEST(DateTest, NowHonoursTheTodayOverride) {
    {
        // The inner block ends this object's lifetime before a second one is made for the same
        // variable.
        rf::test::ScopedEnv today("ROWFALL_TODAY", "05012027");
        const Date now = Date::now();
        EXPECT_EQ(now.startOfDay(), Date(2027, 1, 5));
    }
    // A malformed override is ignored: the real local date is used.
    rf::test::LogCapture log;
    rf::test::ScopedEnv today("ROWFALL_TODAY", "31022027");
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
    const Date real(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    const Date now = Date::now();
    EXPECT_LE(std::abs(now.dayNumber() - real.dayNumber()), 1) << "midnight may pass between the two reads";
}

}  // namespace
