/*
 * Does the report's date arithmetic by turning a Date into a count of days since 1970 and back, so
 * month ends and leap years need no cases of their own. AddDays, WeekText and LocalClock expect a
 * real date, which IsRealDate tests. LocalClock goes on to seconds in the local time zone and
 * keeps the last offset it found between calls.
 */
#include "calendar.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace report {
namespace {

using namespace std::chrono;

year_month_day Ymd(Date d) { return year{d.year} / month{d.month} / day{d.day}; }

std::string Format(const char* format, int a, unsigned b, unsigned c = 0) {
    char text[32];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

}  // namespace

bool InferYear(unsigned m, unsigned d, unsigned weekday, Date bound, int& result) {
    // Tries bound's year and the 27 before it. For December 20 on a Sunday, a bound of 2026-12-25
    // gives 2026, while 2026-12-19 rules that year out and the search goes back to 2020.
    for (int y = bound.year; y > bound.year - 28; --y) {
        year_month_day date = year{y} / month{m} / day{d};
        if (!date.ok() || Date{y, m, d} > bound) continue;
        if (std::chrono::weekday{sys_days{date}}.c_encoding() == weekday) {
            result = y;
            return true;
        }
    }
    return false;
}

Date AddDays(Date date, int count) {
    const year_month_day d{sys_days{Ymd(date)} + days{count}};
    return {static_cast<int>(d.year()), static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day())};
}

std::string DayText(Date date) { return Format("%04d-%02u-%02u", date.year, date.month, date.day); }

std::string MonthText(Date date) { return Format("%04d-%02u", date.year, date.month); }

std::string WeekText(Date date) {
    // The ISO week belongs to the year of its Thursday.
    sys_days day = sys_days{Ymd(date)};
    unsigned fromMonday = (std::chrono::weekday{day}.iso_encoding() - 1);
    // 2027-01-01 is a Friday, 4 days from Monday, so its Thursday is 2026-12-31, 364 days after
    // January 1: 364 / 7 + 1 gives 2026-W53.
    sys_days thursday = day - days{fromMonday} + days{3};
    year_month_day t{thursday};
    sys_days first = sys_days{t.year() / January / 1};
    unsigned week = static_cast<unsigned>((thursday - first).count() / 7 + 1);
    return Format("%04d-W%02u", static_cast<int>(t.year()), week);
}

bool IsRealDate(Date date) { return Ymd(date).ok(); }

std::int64_t LocalClock::Seconds(Date date, int hour, int minute, int second) {
    // The local time read as if it were UTC; the offset is how far this runs ahead of mktime's
    // answer, 3600 in a zone one hour east.
    const std::int64_t naive = sys_days{Ymd(date)}.time_since_epoch().count() * std::int64_t{86400} + hour * 3600;
    auto offsetAt = [&](int h) {
        std::tm t = {};
        t.tm_year = date.year - 1900, t.tm_mon = static_cast<int>(date.month) - 1;
        t.tm_mday = static_cast<int>(date.day), t.tm_hour = h, t.tm_isdst = -1;
        const std::time_t at = std::mktime(&t);
        return at == static_cast<std::time_t>(-1) ? 0 : naive - (hour - h) * 3600 - at;
    };
    if (date != date_) {
        // Most days have one offset from midnight to the last hour; a day the clocks
        // change is looked up an hour at a time.
        date_ = date, hour_ = hour, offset_ = offsetAt(hour);
        wholeDay_ = offsetAt(0) == offset_ && offsetAt(23) == offset_;
    } else if (hour != hour_ && !wholeDay_) {
        hour_ = hour, offset_ = offsetAt(hour);
    }
    return naive - offset_ + minute * 60 + second;
}

bool ParseDayText(std::string_view text, Date& date) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    int parts[3] = {0, 0, 0};
    const std::size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int i = 0; i < 3; ++i)
        for (std::size_t k = starts[i]; k < starts[i] + lengths[i]; ++k) {
            if (text[k] < '0' || text[k] > '9') return false;
            parts[i] = parts[i] * 10 + (text[k] - '0');
        }
    // Written before the check, so date changes even when 2026-02-30 is refused. The library takes
    // year 0 as real, hence the separate test.
    date = {parts[0], static_cast<unsigned>(parts[1]), static_cast<unsigned>(parts[2])};
    return parts[0] >= 1 && IsRealDate(date);
}

}  // namespace report
