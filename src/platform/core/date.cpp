/*
 * Implements calendar dates by keeping plain year, month and day fields and converting to a day
 * count or a month count when arithmetic is needed. Day steps go through dayNumber() and
 * fromDayNumber(), while month and year steps work on the fields and then shorten the day to fit.
 * Results pass through the clamping constructor, so a Date holds a real day. Because that
 * constructor silently repairs bad input, parse() must test isValid() before using it.
 */
#include "platform/core/date.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "platform/log/log.h"

namespace rf {

namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {"January",   "February", "March",    "April",
                                                          "May",       "June",     "July",     "August",
                                                          "September", "October",  "November", "December"};
// Sunday comes first to match the numbering dayOfWeek() returns, which indexes this table
// directly.
constexpr std::array<std::string_view, 7> kWeekdayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                           "Thursday", "Friday", "Saturday"};

namespace chr = std::chrono;

// The calendar arithmetic is the standard library's: a day is a chr::sys_days, counted from
// 1 January 1970, and a chr::year_month_day names it on the proleptic Gregorian calendar.
chr::year_month_day civil(int year, int month, int day) {
    // The casts would wrap a negative month or day, so callers pass values already checked or
    // clamped.
    return chr::year_month_day{chr::year{year}, chr::month{static_cast<unsigned>(month)},
                               chr::day{static_cast<unsigned>(day)}};
}

std::int64_t daysFromCivil(int year, int month, int day) {
    return chr::sys_days{civil(year, month, day)}.time_since_epoch().count();
}

chr::year_month_day civilFromDays(std::int64_t days) { return chr::year_month_day{chr::sys_days{chr::days{days}}}; }

// The ends of the supported range as day numbers, -719162 and 2932896; fromDayNumber() clamps to
// them.
const std::int64_t kFirstDay = daysFromCivil(Date::kMinYear, 1, 1);
const std::int64_t kLastDay = daysFromCivil(Date::kMaxYear, 12, 31);

// Pads with zeros but never truncates: 7 at width 2 gives "07", while 2027 at width 1 stays
// "2027".
void appendPadded(std::string& out, std::int64_t value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) out.append(static_cast<std::size_t>(width) - digits.size(), '0');
    out += digits;
}

// Keep this in step with the switch in format(): a letter accepted here without a case there would
// vanish from the output.
bool isFormatLetter(char c) { return c == 'd' || c == 'M' || c == 'y' || c == 'H' || c == 'm' || c == 's'; }

}  // namespace

// Members are initialised in declaration order, so the day's limit is computed from the year and
// month already clamped. Date(2027, 2, 31) becomes 28 February, and month 13 becomes December
// before its length is looked up.
Date::Date(int year, int month, int day, int hour, int minute, int second)
    : year_(std::clamp(year, kMinYear, kMaxYear)),
      month_(std::clamp(month, 1, 12)),
      day_(std::clamp(day, 1, daysInMonth(year_, month_))),
      hour_(std::clamp(hour, 0, 23)),
      minute_(std::clamp(minute, 0, 59)),
      second_(std::clamp(second, 0, 59)) {}

Date Date::now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    // The C library counts years from 1900 and months from 0, hence the two offsets.
    Date result(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                std::min(local.tm_sec, 59));  // tm_sec may be 60 on a leap second

    if (const char* today = std::getenv("ROWFALL_TODAY"); today != nullptr && *today != '\0') {
        if (const std::optional<Date> forced = parse(today)) {
            result = Date(forced->year_, forced->month_, forced->day_, result.hour_, result.minute_, result.second_);
        } else {
            // Warn once per process: now() is called often.
            static std::once_flag warned;
            std::call_once(warned,
                           [&] { log::warn("ROWFALL_TODAY='{}' is not a ddMMyyyy date; using the real date", today); });
        }
    }
    return result;
}

std::optional<Date> Date::parse(std::string_view text, std::string_view pattern) {
    if (pattern != "ddMMyyyy") return std::nullopt;
    if (text.size() != 8) return std::nullopt;
    // Only digits pass, so signs and spaces are refused and number() can convert without checks;
    // four digits cannot overflow an int.
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    auto number = [&](std::size_t from, std::size_t count) {
        int v = 0;
        for (std::size_t i = from; i < from + count; ++i) v = v * 10 + (text[i] - '0');
        return v;
    };
    const int d = number(0, 2);
    const int m = number(2, 2);
    const int y = number(4, 4);
    // Without this test the constructor would turn "31022027" into 28 February instead of
    // rejecting it.
    if (!isValid(y, m, d)) return std::nullopt;
    return Date(y, m, d);
}

bool Date::isLeapYear(int year) { return chr::year{year}.is_leap(); }

int Date::daysInMonth(int year, int month) {
    // The guard precedes the cast to unsigned, so zero and negative months return 0 rather than
    // reaching the calendar types.
    if (month < 1 || month > 12) return 0;
    const chr::year_month_day_last last{chr::year{year}, chr::month_day_last{chr::month{static_cast<unsigned>(month)}}};
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

bool Date::isValid(int year, int month, int day) {
    // Ranges are tested before civil() because the calendar types store months and days in very
    // small unsigned fields, where an oversized number could come out as a plausible day. What
    // remains for ok() is the month's real length, such as 30 February.
    if (year < kMinYear || year > kMaxYear || month < 1 || month > 12 || day < 1 || day > 31) return false;
    return civil(year, month, day).ok();
}

std::int64_t Date::dayNumber() const { return daysFromCivil(year_, month_, day_); }

Date Date::fromDayNumber(std::int64_t days, int hour, int minute, int second) {
    // Clamping comes before the conversion, since the calendar type's year covers a limited range
    // and a far-off day count would not fit it.
    const chr::year_month_day c = civilFromDays(std::clamp(days, kFirstDay, kLastDay));
    return Date(static_cast<int>(c.year()), static_cast<int>(static_cast<unsigned>(c.month())),
                static_cast<int>(static_cast<unsigned>(c.day())), hour, minute, second);
}

// The sum is 64-bit, so no n overflows it; one day after 31 December 9999 is still that day.
Date Date::addDays(int n) const { return fromDayNumber(dayNumber() + n, hour_, minute_, second_); }

Date Date::addMonths(int n) const {
    // Count in 64 bits so huge n cannot overflow before clamping.
    const std::int64_t total = std::int64_t{year_} * 12 + (month_ - 1) + n;
    // Months are counted as year * 12 + (month - 1), so the limits are 12 and 119999. For 31
    // January 2027 plus one month, the total is 24324 + 0 + 1 = 24325, which divides into year
    // 2027, remainder 1, so February, and the day drops to 28. The clamped total is always
    // positive, so division and remainder need no care for negative n.
    const std::int64_t lo = std::int64_t{kMinYear} * 12;
    const std::int64_t hi = std::int64_t{kMaxYear} * 12 + 11;
    const std::int64_t clamped = std::clamp(total, lo, hi);
    const int y = static_cast<int>(clamped / 12);
    const int m = static_cast<int>(clamped % 12) + 1;
    return Date(y, m, std::min(day_, daysInMonth(y, m)), hour_, minute_, second_);
}

Date Date::addYears(int n) const {
    // The 64-bit sum keeps a huge n from overflowing before the clamp.
    const int y = static_cast<int>(std::clamp(std::int64_t{year_} + n, std::int64_t{kMinYear}, std::int64_t{kMaxYear}));
    return Date(y, month_, std::min(day_, daysInMonth(y, month_)), hour_, minute_, second_);
}

int Date::dayOfWeek() const {
    return static_cast<int>(chr::weekday{chr::sys_days{civil(year_, month_, day_)}}.c_encoding());
}

std::string_view Date::monthName(int month) {
    if (month < 1 || month > 12) return {};
    return kMonthNames[static_cast<std::size_t>(month - 1)];
}

std::string_view Date::weekdayName(int dayOfWeek) {
    if (dayOfWeek < 0 || dayOfWeek > 6) return {};
    return kWeekdayNames[static_cast<std::size_t>(dayOfWeek)];
}

// Scans left to right, taking each run of one repeated letter as a single field. There is no
// escape for literal text: a d, M, y, H, m or s inside a word is replaced as well.
std::string Date::format(std::string_view pattern) const {
    std::string out;
    out.reserve(pattern.size() + 8);
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (!isFormatLetter(c)) {
            out += c;
            ++i;
            continue;
        }
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        i += run;
        // Numeric fields other than the year pad to two digits at most, so "HHH" prints the same
        // as "HH".
        const int width = static_cast<int>(std::min<std::size_t>(run, 2));
        switch (c) {
            case 'd':
                if (run >= 4)
                    out += weekdayName(dayOfWeek());
                else if (run == 3)
                    out += weekdayName(dayOfWeek()).substr(0, 3);
                else
                    appendPadded(out, day_, width);
                break;
            case 'M':
                if (run >= 4)
                    out += monthName(month_);
                else if (run == 3)
                    out += monthName(month_).substr(0, 3);
                else
                    appendPadded(out, month_, width);
                break;
            case 'y':
                // Only a run of exactly two shortens the year: 2027 gives "27" and 2005 gives
                // "05". Other runs print it in full, padded to the run's length, so year 7 under
                // "yyyy" is "0007" and 2027 under "y" is "2027".
                if (run == 2)
                    appendPadded(out, year_ % 100, 2);
                else
                    appendPadded(out, year_, static_cast<int>(run));
                break;
            case 'H':
                appendPadded(out, hour_, width);
                break;
            case 'm':
                appendPadded(out, minute_, width);
                break;
            case 's':
                appendPadded(out, second_, width);
                break;
            default:
                break;
        }
    }
    return out;
}

}  // namespace rf
