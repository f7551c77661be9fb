// The report's parts on their own: lines, dates, figures, texts.
#include <gtest/gtest.h>

#include "calendar.h"
#include "figures.h"
#include "log_line.h"
#include "task_text.h"

namespace report {
namespace {

// Checks the functions a report is built from, mostly with tables of inputs and expected results
// and without files. ParseLogLine splits a line into event, date, counters and task, but such a
// line carries a weekday and no year, so InferYear has to find the year from a latest possible
// date. The remaining tests cover the texts made from dates, seconds and cents, and the conversion
// of task bytes to printable UTF-8.
TEST(LogLine, ReadsEveryFieldOfALine) {
    // Expected fields in the order they stand in a line. Weekdays count from 0 for Sunday, elapsed
    // time is in seconds and the amount in cents.
    struct Case {
        const char* text;
        Event event;
        unsigned weekday, month, day;
        int hour, minute, second;
        std::int64_t elapsed, cents;
        const char* task;
    };
    // 01:02:05 is 3600 + 120 + 5 = 3725 seconds, and 596523:14:07 is 2147483647, the largest
    // 32-bit signed value. A closing CR is not part of the task, while everything after the fourth
    // tab is. Feb 29 has to pass here because the year is still unknown.
    const Case cases[] = {
        {"Start\tMon Jan 03 09:15:00\t00:00:00\t$0.00\tDesign review\r", Event::Start, 1, 1, 3, 9, 15, 0, 0, 0,
         "Design review"},
        {"Stop\tTue Mar 01 14:05:09\t01:02:05\t$105.98\t", Event::Stop, 2, 3, 1, 14, 5, 9, 3725, 10598, ""},
        {"Reset\tSun Jul 09 23:59:59\t100:00:00\t$-1234.50\tx", Event::Reset, 0, 7, 9, 23, 59, 59, 360000,
         -123450, "x"},
        {"Stop\tSat Feb 29 00:00:00\t596523:14:07\t$0.05\ta\tb", Event::Stop, 6, 2, 29, 0, 0, 0, 2147483647, 5,
         "a\tb"},  // an old timer wrote a task's tab as it was
    };
    for (const Case& c : cases) {
        LogLine line;
        std::string error;
        ASSERT_TRUE(ParseLogLine(c.text, line, error)) << c.text << ": " << error;
        EXPECT_EQ(line.event, c.event) << c.text;
        EXPECT_EQ(line.weekday, c.weekday) << c.text;
        EXPECT_EQ(line.month, c.month) << c.text;
        EXPECT_EQ(line.day, c.day) << c.text;
        // Packs the time into one number to compare it in one step: 14:05:09 becomes 140509.
        EXPECT_EQ(line.hour * 10000 + line.minute * 100 + line.second, c.hour * 10000 + c.minute * 100 + c.second);
        EXPECT_EQ(line.elapsed, c.elapsed) << c.text;
        EXPECT_EQ(line.cents, c.cents) << c.text;
        EXPECT_EQ(line.task, c.task) << c.text;
    }
}

TEST(LogLine, SaysWhatIsWrongWithALineThatIsNotALogLine) {
    // Most cases spoil one field of a good line. The second has only three tabs and so lacks even
    // an empty task. Event names are case-sensitive, days and hours need two digits, and minutes
    // stop at 59. The last amount, 10^20, is beyond 64 bits even before it is turned into cents.
    const std::pair<const char*, const char*> cases[] = {
        {"", "fewer than 5 fields"},
        {"Start\tMon Jan 03 09:15:00\t00:00:00\t$0.00", "fewer than 5 fields"},
        {"Pause\tMon Jan 03 09:15:00\t00:00:00\t$0.00\t", "unknown event 'Pause'"},
        {"start\tMon Jan 03 09:15:00\t00:00:00\t$0.00\t", "unknown event"},
        {"Start\tMon Jan  3 09:15:00\t00:00:00\t$0.00\t", "bad date"},
        {"Start\tMon Jan 03 09:15:00 2022\t00:00:00\t$0.00\t", "bad date"},
        {"Start\tMon Feb 30 09:15:00\t00:00:00\t$0.00\t", "bad date"},
        {"Start\tMon Jan 00 09:15:00\t00:00:00\t$0.00\t", "bad date"},
        {"Start\tMon Jan 03 24:00:00\t00:00:00\t$0.00\t", "bad date"},
        {"Start\tMan Jan 03 09:15:00\t00:00:00\t$0.00\t", "bad date"},
        {"Start\tMon Jan 03 09:15:00\t0:00:00\t$0.00\t", "bad elapsed time"},
        {"Start\tMon Jan 03 09:15:00\t00:60:00\t$0.00\t", "bad elapsed time"},
        {"Start\tMon Jan 03 09:15:00\t-1:00:00\t$0.00\t", "bad elapsed time"},
        {"Start\tMon Jan 03 09:15:00\t00:00:00\t0.00\t", "bad amount"},
        {"Start\tMon Jan 03 09:15:00\t00:00:00\t$0.0\t", "bad amount"},
        {"Start\tMon Jan 03 09:15:00\t00:00:00\t$nan\t", "bad amount"},
        {"Start\tMon Jan 03 09:15:00\t00:00:00\t$1,000.00\t", "bad amount"},
        {"Start\tMon Jan 03 09:15:00\t00:00:00\t$100000000000000000000.00\t", "bad amount"},
    };
    for (const auto& [text, what] : cases) {
        LogLine line;
        std::string error;
        EXPECT_FALSE(ParseLogLine(text, line, error)) << text;
        // Looks for a part of the message, since the text may also quote the offending value, as
        // with 'Pause'.
        EXPECT_NE(error.find(what), std::string::npos) << text << " -> " << error;
    }
}

TEST(Calendar, TheYearIsTheLatestThatFitsTheWeekdayUpToTheBound) {
    struct Case {
        unsigned month, day, weekday;
        Date bound;
        int year;  // 0: none fits
    };
    // The bound is the latest date allowed, itself included, and the search covers 28 years
    // counting the bound's own. For a bound in 2020 that is 1993 to 2020, so Saturday Feb 29 1992
    // falls just outside.
    const Case cases[] = {
        {1, 3, 1, {2022, 6, 1}, 2022},     // Mon Jan 03 2022
        {6, 1, 3, {2022, 6, 1}, 2022},     // the bound's own date
        {6, 2, 4, {2022, 6, 1}, 2016},     // Thu Jun 02: 2022 is past the bound
        {12, 31, 5, {2022, 1, 3}, 2021},   // across New Year
        {2, 29, 2, {2022, 6, 1}, 2000},    // a leap day: Tue Feb 29 2000
        {2, 29, 6, {2020, 2, 29}, 2020},   // Sat Feb 29 2020
        {2, 29, 6, {2020, 2, 28}, 0},      // the day before it: 1992 is 29 years back
        {1, 3, 1, {1994, 1, 2}, 1983},     // weekdays fit within the 28 years
    };
    for (const Case& c : cases) {
        int year = 0;
        bool fits = InferYear(c.month, c.day, c.weekday, c.bound, year);
        // The return value decides; year is not looked at when nothing fits.
        EXPECT_EQ(fits ? year : 0, c.year) << c.month << "/" << c.day << " weekday " << c.weekday;
    }
    // 2100 is no leap year: in the 28 years up to 2110 no Feb 29 is a Monday, Thursday or Saturday.
    std::string missing;
    // The leap days from 2083 to 2110 are Tue 2084, Sun 2088, Fri 2092, Wed 2096, Fri 2104 and Wed
    // 2108. That leaves weekdays 1, 4 and 6 without a year.
    for (unsigned weekday = 0; weekday < 7; ++weekday) {
        int year = 0;
        if (!InferYear(2, 29, weekday, {2110, 12, 31}, year)) missing += std::to_string(weekday);
    }
    EXPECT_EQ(missing, "146");
}

TEST(Calendar, PeriodsAreIsoWeeksAndMonths) {
    // An ISO week belongs to the year of its Thursday. Sunday 2021-01-03 is in the week of
    // Thursday 2020-12-31, hence 2020-W53; Monday 2024-12-30 is in the week of Thursday
    // 2025-01-02, hence 2025-W01.
    const std::pair<Date, const char*> weeks[] = {
        {{2026, 12, 20}, "2026-W51"}, {{2021, 1, 3}, "2020-W53"}, {{2021, 1, 4}, "2021-W01"},
        {{2024, 12, 30}, "2025-W01"}, {{2026, 12, 31}, "2026-W53"}, {{2024, 2, 29}, "2024-W09"},
    };
    for (const auto& [date, text] : weeks) EXPECT_EQ(WeekText(date), text);
    // The zero padding matters because reports sort their periods as text: without it, month 10
    // would come before month 9.
    EXPECT_EQ(MonthText({2026, 3, 9}), "2026-03");
    EXPECT_EQ(DayText({2026, 3, 9}), "2026-03-09");
}

TEST(Calendar, DatesGivenOnTheCommandLineAreRealDates) {
    Date date;
    EXPECT_TRUE(ParseDayText("2024-02-29", date));
    EXPECT_EQ(date, (Date{2024, 2, 29}));
    for (const char* bad : {"2023-02-29", "2026-13-01", "2026-1-01", "26-01-01", "2026-01-01x", "2026/01/01", ""})
        EXPECT_FALSE(ParseDayText(bad, date)) << bad;
}

TEST(Figures, MoneyHoursAndClockTimes) {
    EXPECT_EQ(Money(10598), "105.98");
    EXPECT_EQ(Money(-5), "-0.05");
    EXPECT_EQ(Money(0), "0.00");
    EXPECT_EQ(Clock(3725), "1:02:05");
    EXPECT_EQ(Clock(360000), "100:00:00");
    EXPECT_EQ(Clock(-61), "-0:01:01");
    // Hours are rounded to the nearest hundredth, which is 36 seconds. 17 seconds give 0.00, while
    // 18 are exactly half and round away from zero, in both directions.
    const std::pair<std::int64_t, const char*> hours[] = {
        {3725, "1.03"}, {17, "0.00"}, {18, "0.01"}, {1800, "0.50"}, {-18, "-0.01"}, {0, "0.00"}};
    for (const auto& [seconds, text] : hours) EXPECT_EQ(Hours(seconds), text) << seconds;
}

TEST(TaskText, Utf8StaysAndOtherBytesAreWindows1252) {
    EXPECT_EQ(ToUtf8("Caf\xC3\xA9"), "Caf\xC3\xA9");
    EXPECT_EQ(ToUtf8("Caf\xE9"), "Caf\xC3\xA9");
    // In Windows-1252 byte 80 is the euro sign, and 93 and 94 are the curly quotes.
    EXPECT_EQ(ToUtf8("\x80 \x93quoted\x94"), "\xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D");
    EXPECT_EQ(ToUtf8("\x81"), "\xEF\xBF\xBD");  // no character in the code page
    EXPECT_EQ(ToUtf8("\xC3"), "\xC3\x83");      // a UTF-8 start cut short
    // These bytes would encode U+D800. As that is no valid character, each byte is converted on
    // its own.
    EXPECT_EQ(ToUtf8("\xED\xA0\x80"), "\xC3\xAD\xC2\xA0\xE2\x82\xAC");  // a surrogate is not UTF-8
    EXPECT_EQ(Printable("a\x1B[2Jb\tc"), "a [2Jb c");
    // The literal is split because a hex escape takes every hex digit that follows, and would
    // swallow the 2. The two bytes of the control character become one space; the no-break space
    // stays.
    EXPECT_EQ(Printable("a\xC2\x9B" "2Jb \xC2\xA0"), "a 2Jb \xC2\xA0");  // CSI as one character
    // Counts characters, not the five bytes.
    EXPECT_EQ(Width("Caf\xC3\xA9"), 4u);
}

}  // namespace
}  // namespace report
