// Local calendar dates: the year a log line falls in, and the periods of the report.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace report {

struct Date {
    int year = 1970;
    unsigned month = 1, day = 1;
    auto operator<=>(const Date&) const = default;
};

// The latest year in which MONTH/DAY falls on WEEKDAY (0 is Sunday) and the date is not
// after `bound`, looking back at most 28 years; false when none fits.
bool InferYear(unsigned month, unsigned day, unsigned weekday, Date bound, int& year);

Date AddDays(Date date, int count);  // COUNT days later

std::string DayText(Date date);    // 2026-12-20
std::string WeekText(Date date);   // 2026-W51, the ISO week
std::string MonthText(Date date);  // 2026-12

bool IsRealDate(Date date);

// Seconds since the epoch of a local date and time. The zone's offset is looked up once
// an hour of the log, so a log read in order costs one lookup a day or so.
class LocalClock {
public:
    std::int64_t Seconds(Date date, int hour, int minute, int second);

private:
    Date date_{0, 0, 0};
    int hour_ = -1;
    std::int64_t offset_ = 0;
    bool wholeDay_ = false;
};  // no February 29 of a common year, no month 13

// YYYY-MM-DD, a real date.
bool ParseDayText(std::string_view text, Date& date);

}  // namespace report
