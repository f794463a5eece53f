#pragma once
// A calendar day plus a time of day, in local time, on the Gregorian calendar (years 1..9999).
// Values are always valid: the constructor clamps out-of-range fields, arithmetic clamps at the ends.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rf {

class Date {
  public:
    static constexpr int kMinYear = 1;
    static constexpr int kMaxYear = 9999;

    /// 1 January 1970, midnight.
    constexpr Date() = default;
    /// Out-of-range fields are clamped (month to 1..12, day to the month's length, and so on).
    Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    /// Local date and time. The environment variable ROWFALL_TODAY ("ddMMyyyy") replaces the date
    /// and keeps the real time of day, so scripts can play any day; a malformed value is logged and ignored.
    [[nodiscard]] static Date now();

    /// Reads a date written in `pattern`; only "ddMMyyyy" is understood. Anything that is not exactly
    /// eight digits forming a real day gives nullopt.
    [[nodiscard]] static std::optional<Date> parse(std::string_view text, std::string_view pattern = "ddMMyyyy");

    [[nodiscard]] static bool isLeapYear(int year);
    /// Days in the month (1..12) of the year; 0 for a month out of range.
    [[nodiscard]] static int daysInMonth(int year, int month);
    [[nodiscard]] static bool isValid(int year, int month, int day);

    [[nodiscard]] int year() const { return year_; }
    [[nodiscard]] int month() const { return month_; }
    [[nodiscard]] int day() const { return day_; }
    [[nodiscard]] int hour() const { return hour_; }
    [[nodiscard]] int minute() const { return minute_; }
    [[nodiscard]] int second() const { return second_; }

    /// Same time of day, n days later (earlier when negative).
    [[nodiscard]] Date addDays(int n) const;
    /// n months later; the day is clamped to the target month (31 January + 1 month = 28 or 29 February).
    [[nodiscard]] Date addMonths(int n) const;
    /// n years later; 29 February becomes 28 February in a common year.
    [[nodiscard]] Date addYears(int n) const;

    /// Sunday = 0 .. Saturday = 6.
    [[nodiscard]] int dayOfWeek() const;
    /// Days since 1 January 1970 (negative before it); the time of day is ignored.
    [[nodiscard]] std::int64_t dayNumber() const;
    /// The same day at midnight.
    [[nodiscard]] Date startOfDay() const { return Date(year_, month_, day_); }

    /// Runs of pattern letters are replaced, everything else is copied:
    ///   d dd ddd dddd   day 7, 07, Sun, Sunday      M MM MMM MMMM   month 1, 01, Jan, January
    ///   yy yyyy         year 27, 2027               H HH  m mm  s ss  hour, minute, second (24 h)
    [[nodiscard]] std::string format(std::string_view pattern) const;

    /// "January".."December"; empty for a month out of range.
    [[nodiscard]] static std::string_view monthName(int month);
    /// "Sunday".."Saturday" for 0..6; empty otherwise.
    [[nodiscard]] static std::string_view weekdayName(int dayOfWeek);

    // Field order makes the defaulted comparison chronological.
    friend constexpr auto operator<=>(const Date&, const Date&) = default;
    friend constexpr bool operator==(const Date&, const Date&) = default;

  private:
    static Date fromDayNumber(std::int64_t days, int hour, int minute, int second);

    int year_ = 1970;
    int month_ = 1;
    int day_ = 1;
    int hour_ = 0;
    int minute_ = 0;
    int second_ = 0;
};

}  // namespace rf
