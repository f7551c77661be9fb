// Hand-made logs read into reports: sessions, years, dates, bad lines.
#include <gtest/gtest.h>

#include "report_fixture.h"

namespace report {
namespace {

// Google Test builds a new fixture object for each test, so the ReportFolder base gives each test
// its own temporary folder and removes it afterwards. File names such as "g.log" can therefore
// recur between tests. Most tests write a log, set its change time, read it, then compare the rows
// and the messages.
class Reader : public ::testing::Test, protected ReportFolder {
protected:
    // Flattens the rows into one text, a line per row as period|task|sessions|seconds|cents, so
    // that one comparison covers the whole table and a failure prints it. The text follows the
    // iteration order of the rows, so the expected strings also fix that order: by period first,
    // then by task.
    static std::string Totals(const LogReport& log) {
        std::string out;
        for (const auto& [key, t] : log.rows)
            out += key.first + "|" + key.second + "|" + std::to_string(t.sessions) + "|" + std::to_string(t.seconds) +
                   "|" + std::to_string(t.cents) + "\n";
        return out;
    }
};

TEST_F(Reader, SessionsOpenSessionsResetsAndBadLines) {
    std::string log = Write("a.log",
                            "Start\tMon Jan 03 09:15:00\t00:00:00\t$0.00\tDesign review\r\n"      // 1
                            "Stop\tMon Jan 03 10:17:05\t01:02:05\t$105.98\tDesign review\r\n"     // 2
                            "Start\tMon Jan 03 11:00:00\t01:02:05\t$105.98\tDesign review\r\n"    // 3
                            "Start\tMon Jan 03 13:00:00\t01:02:05\t$105.98\tDesign review\r\n"    // 4: 3 is open
                            "not a log line\r\n"                                                  // 5
                            "Stop\tMon Jan 03 13:30:00\t01:32:05\t$155.98\tDesign review\r\n"     // 6
                            "Reset\tMon Jan 03 13:30:01\t00:00:00\t$0.00\tDesign review\r\n"      // 7: no session
                            "Stop\tTue Jan 04 08:00:00\t00:00:00\t$0.00\t\r\n"                    // 8: no Start
                            "Start\tTue Jan 04 09:00:00\t00:00:00\t$2.50\tMeetings\r\n"           // 9: an add-in
                            "Reset\tTue Jan 04 09:45:00\t00:45:00\t$40.00\tMeetings\r\n"          // 10: ends 9
                            "Start\tTue Jan 04 10:00:00\t00:00:00\t$0.00\tMeetings\r\n");         // 11: open
    // The lines carry a weekday but no year, so the file's change time has to be set before
    // reading. Without it the file would carry the time of the test run, and the dates found could
    // depend on when the test runs.
    SetChanged(log, 2022, 6, 1);
    ReadResult r = ReadReport(log);
    ASSERT_TRUE(r.read);
    EXPECT_EQ(Totals(r.report), "2022-01-03|Design review|2|5525|15598\n"
                                "2022-01-04|Meetings|1|2700|3750\n");
    EXPECT_EQ(r.report.total.sessions, 3);
    EXPECT_EQ(r.report.total.cents, 19348);
    ASSERT_EQ(r.report.open.size(), 2u);
    EXPECT_EQ(r.report.open[0].number, 3);
    EXPECT_EQ(r.report.open[0].task, "Design review");
    EXPECT_EQ(r.report.open[1].number, 11);
    EXPECT_EQ(r.report.open[1].date, (Date{2022, 1, 4}));
    EXPECT_EQ(r.report.open[1].hour, 10);
    ASSERT_EQ(r.report.resets.size(), 1u);
    EXPECT_EQ(r.report.resets[0].number, 7);
    EXPECT_EQ(r.messages,
              log + ":5: not a log line: it has fewer than 5 fields\n" +
              log + ":3: Start with no Stop after it: the session is open and not counted\n" +
              log + ":8: Stop with no Start before it: not counted\n" +
              log + ":11: Start with no Stop after it: the session is open and not counted\n");
}

// Lines of one day, 2026-12-14, at "hh:mm:ss" with the timer's elapsed "h:mm:ss" and total.
std::string At(const char* event, const char* time, const char* elapsed, const char* total, const char* task) {
    // Elapsed and total are the timer's running figures at the moment of the event, not those of
    // the session. A second session of the same timer therefore starts from the figures its last
    // Stop left.
    return std::string(event) + "\tMon Dec 14 " + time + "\t" + elapsed + "\t$" + total + "\t" + task + "\n";
}

TEST_F(Reader, AnEndClosesTheStartOfItsOwnTimerEvenInASharedLog) {
    struct Case {
        const char* name;
        std::string lines;
        std::string rows;      // period|task|sessions|seconds|cents
        // How many entries the report's three lists should hold; one ambiguous entry can stand for
        // several lines.
        std::size_t open, ambiguous, resets;
        std::string messages;  // after the log's path, one per line
    };
    // A Stop fits a Start when the elapsed time gained between them matches the clock time passed,
    // give or take the log's one second. In the interleaved case the Stop at 09:00:07 shows 7 s:
    // that fits I, started 7 s before, and not G, started 4 s before. The task does not settle it:
    // two Starts alike in time and figures stay ambiguous although their tasks differ.
    const Case cases[] = {
        {"one timer", At("Start", "09:00:00", "00:00:00", "0.00", "a") + At("Stop", "09:10:00", "00:10:00", "10.00", "a") +
                          At("Start", "10:00:00", "00:10:00", "10.00", "a") + At("Stop", "10:05:00", "00:15:00", "15.00", "a"),
         "2026-12-14|a|2|900|1500\n", 0, 0, 0, ""},
        {"two interleaved: Start I, Start G, Stop I, Stop G",
         At("Start", "09:00:00", "00:00:00", "0.00", "I") + At("Start", "09:00:03", "00:00:00", "0.00", "G") +
             At("Stop", "09:00:07", "00:00:07", "0.12", "I") + At("Stop", "09:00:12", "00:00:09", "0.30", "G"),
         "2026-12-14|G|1|9|30\n2026-12-14|I|1|7|12\n", 0, 0, 0, ""},
        {"the log's one second: a Stop written a second after the timer stopped",
         At("Start", "09:00:00", "00:00:00", "0.00", "a") + At("Stop", "09:10:01", "00:10:00", "10.00", "a"),
         "2026-12-14|a|1|600|1000\n", 0, 0, 0, ""},
        {"three timers at one rate, nested",
         At("Start", "09:00:00", "01:00:00", "60.00", "x") + At("Start", "09:01:00", "02:00:00", "120.00", "y") +
             At("Start", "09:02:00", "00:30:00", "30.00", "z") + At("Stop", "09:03:00", "00:31:00", "31.00", "z") +
             At("Stop", "09:05:00", "02:04:00", "124.00", "y") + At("Stop", "09:10:00", "01:10:00", "70.00", "x"),
         "2026-12-14|x|1|600|1000\n2026-12-14|y|1|240|400\n2026-12-14|z|1|60|100\n", 0, 0, 0, ""},
        {"a Reset of a running timer while another runs",
         At("Start", "09:00:00", "00:00:00", "0.00", "I") + At("Start", "09:00:30", "00:05:00", "5.00", "G") +
             At("Stop", "09:01:00", "00:01:00", "1.00", "I") + At("Reset", "09:01:00", "00:00:00", "0.00", "I") +
             At("Start", "09:02:00", "00:00:00", "0.00", "I") + At("Stop", "09:03:00", "00:07:30", "7.50", "G") +
             At("Stop", "09:04:00", "00:02:00", "2.00", "I"),
         "2026-12-14|G|1|150|250\n2026-12-14|I|2|180|300\n", 0, 0, 1, ""},
        {"two timers started in one second with the same figures: ambiguous, not counted",
         At("Start", "09:00:00", "00:00:00", "0.00", "I") + At("Start", "09:00:00", "00:00:00", "0.00", "G") +
             At("Stop", "09:00:10", "00:00:10", "0.10", "I") + At("Stop", "09:00:20", "00:00:20", "0.40", "G"),
         "", 0, 1, 0,
         ":3: Stop fits the Starts of lines 1 and 2 alike: which closed which is ambiguous, not counted\n"
         ":4: Stop fits the Starts of lines 1 and 2 alike: which closed which is ambiguous, not counted\n"},
        {"a Stop of a timer whose Start is not in the log, while another runs",
         At("Start", "09:00:00", "00:00:00", "0.00", "G") + At("Stop", "09:05:00", "03:00:00", "180.00", "I") +
             At("Stop", "09:10:00", "00:10:00", "10.00", "G"),
         "2026-12-14|G|1|600|1000\n", 0, 0, 0, ":2: Stop with no Start before it: not counted\n"},
        {"a Start its timer never stopped, while another runs",
         At("Start", "09:00:00", "00:00:00", "0.00", "I") + At("Start", "09:01:00", "00:20:00", "20.00", "G") +
             At("Stop", "09:02:00", "00:21:00", "21.00", "G"),
         "2026-12-14|G|1|60|100\n", 1, 0, 0,
         ":1: Start with no Stop after it: the session is open and not counted\n"},
    };
    for (const Case& c : cases) {
        std::string log = Write("p.log", c.lines);
        SetChanged(log, 2026, 12, 14);
        ReadResult r = ReadReport(log);
        EXPECT_EQ(Totals(r.report), c.rows) << c.name;
        EXPECT_EQ(r.report.open.size(), c.open) << c.name;
        EXPECT_EQ(r.report.ambiguous.size(), c.ambiguous) << c.name;
        EXPECT_EQ(r.report.resets.size(), c.resets) << c.name;
        std::string expected;
        // Puts the log's path before each expected message. Every message in the table must end in
        // a line feed: without one, find gives npos, end + 1 wraps to 0 and the loop starts over
        // without end.
        for (std::size_t at = 0, end; at < c.messages.size(); at = end + 1) {
            end = c.messages.find('\n', at);
            expected += log + c.messages.substr(at, end - at + 1);
        }
        EXPECT_EQ(r.messages, expected) << c.name;
        // Pairing lines of different timers can give negative money. In the Reset case, G's Start
        // at 5.00 with I's Stop at 1.00 would make -400 cents.
        for (const auto& [key, t] : r.report.rows) EXPECT_GE(t.cents, 0) << c.name << ": " << key.second;
    }
}

TEST_F(Reader, TimersSharingALogEachGetTheirOwnSessions) {
    // Three timers at one rate on one log; each file's figures are those of its last line.
    const std::string lines = At("Start", "09:00:00", "00:00:00", "0.00", "a") +
                              At("Start", "09:00:00", "00:00:00", "0.00", "b") +
                              At("Stop", "09:00:10", "00:00:10", "0.17", "a") +
                              At("Stop", "09:00:20", "00:00:20", "0.34", "b") +
                              At("Start", "09:01:00", "00:00:10", "0.17", "a") +
                              At("Start", "09:02:00", "00:00:00", "0.00", "c") +
                              At("Stop", "09:03:00", "00:02:10", "2.17", "a") +
                              At("Stop", "09:04:00", "00:02:00", "2.00", "c") +
                              At("Start", "09:05:00", "00:00:20", "0.34", "b") +
                              At("Stop", "09:05:40", "00:01:00", "1.00", "b");
    std::string log = Write("shared.log", lines);
    SetChanged(log, 2026, 12, 14);
    std::vector<LogReport> timers(3);
    // Seconds and cents of timers a, b and c, in that order, taken from their last lines: a ends
    // at 00:02:10 and 2.17, so 130 and 217. These figures are what ties a report to its own chain
    // of sessions, since all three share the path and the rate.
    const std::int64_t figures[3][2] = {{130, 217}, {60, 100}, {120, 200}};
    for (int i = 0; i < 3; ++i) {
        timers[i].path = log;
        timers[i].timer = TimerInfo{60.0, figures[i][0], figures[i][1]};
    }
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* messages = open_memstream(&text, &size);
    // One call reads the log once for all three reports, which it fills through the pointers, so
    // the timers vector must keep its size until the call is done.
    ASSERT_TRUE(ReadLog(log, Options{}, std::vector<LogReport*>{&timers[0], &timers[1], &timers[2]}, messages));
    // The buffer behind text is complete only once the stream is closed, and it is the caller's to
    // free. The messages are dropped here because this test checks the reports alone.
    std::fclose(messages);
    std::free(text);
    // The first two sessions are told apart by the chains their figures continue, although
    // their Starts fit both Stops alike: a's 10 s, then its 2 minutes; b's 20 s and its 40 s.
    EXPECT_EQ(Totals(timers[0]), "2026-12-14|a|1|120|200\n");
    // The second session of b runs from 00:00:20 and 0.34 to 00:01:00 and 1.00, so 40 s and 66
    // cents. Its first 20 s are missing from the row because their pairing is ambiguous.
    EXPECT_EQ(Totals(timers[1]), "2026-12-14|b|1|40|66\n");
    EXPECT_EQ(Totals(timers[2]), "2026-12-14|c|1|120|200\n");
    // Those two are ambiguous to the pairing itself: each timer lists them, none counts them.
    for (const LogReport& t : timers) EXPECT_EQ(t.ambiguous.size(), 1u);
}

TEST_F(Reader, YearsComeFromTheFileTimeAndTheLinesAfter) {
    struct Case {
        const char* name;
        std::string lines;
        int changed[3];
        // Left empty, the year comes from the file's change time; a value stands for --year.
        std::optional<int> year;
        std::string rows;
    };
    // The last line takes the latest year that fits its weekday and is not after the change, and
    // earlier lines are dated back from there. Mon Jan 03 in a log changed in December 2026 is
    // 2022, since January 3 is no Monday in 2023 to 2026. With 2021 given for Fri Jan 01, the Thu
    // Dec 31 before it falls in 2020.
    const Case cases[] = {
        {"across New Year: the session belongs to the day it started",
         "Start\tWed Dec 31 23:30:00\t00:00:00\t$0.00\tx\n"
         "Stop\tThu Jan 01 00:30:00\t01:00:00\t$50.00\tx\n"
         "Start\tFri Jan 02 09:00:00\t01:00:00\t$50.00\tx\n"
         "Stop\tFri Jan 02 09:30:00\t01:30:00\t$75.00\tx\n",
         {2026, 1, 5}, {}, "2025-12-31|x|1|3600|5000\n2026-01-02|x|1|1800|2500\n"},
        {"a leap day",
         "Start\tThu Feb 29 09:00:00\t00:00:00\t$0.00\tx\n"
         "Stop\tThu Feb 29 10:00:00\t01:00:00\t$50.00\tx\n"
         "Start\tFri Mar 01 09:00:00\t01:00:00\t$50.00\tx\n"
         "Stop\tFri Mar 01 09:30:00\t01:30:00\t$75.00\tx\n",
         {2024, 3, 10}, {}, "2024-02-29|x|1|3600|5000\n2024-03-01|x|1|1800|2500\n"},
        {"a log changed years after its last line",
         "Start\tMon Jan 03 09:00:00\t00:00:00\t$0.00\tx\nStop\tMon Jan 03 10:00:00\t01:00:00\t$50.00\tx\n",
         {2026, 12, 20}, {}, "2022-01-03|x|1|3600|5000\n"},
        {"--year gives the last line's year",
         "Start\tThu Dec 31 23:00:00\t00:00:00\t$0.00\tx\n"
         "Stop\tFri Jan 01 01:00:00\t02:00:00\t$50.00\tx\n",
         {2026, 12, 20}, 2021, "2020-12-31|x|1|7200|5000\n"},
        {"a line of the last change's own day",
         "Start\tSun Dec 20 08:00:00\t00:00:00\t$0.00\tx\nStop\tSun Dec 20 09:00:00\t01:00:00\t$50.00\tx\n",
         {2026, 12, 20}, {}, "2026-12-20|x|1|3600|5000\n"},
    };
    for (const Case& c : cases) {
        std::string log = Write("y.log", c.lines);
        SetChanged(log, c.changed[0], c.changed[1], c.changed[2]);
        Options options;
        options.year = c.year;
        ReadResult r = ReadReport(log, options);
        EXPECT_EQ(Totals(r.report), c.rows) << c.name;
        EXPECT_EQ(r.messages, "") << c.name;
    }
}

// Going back from 2108, February 29 is a Wednesday, then a Friday in 2104, Wednesday in 2096,
// Friday in 2092, Sunday in 2088 and Tuesday in 2084. The leap day missing in 2100 is why the
// search can fail at all: seven leap days four years apart would cover the seven weekdays.
TEST_F(Reader, AWeekdayThatFitsNoYearSkipsItsLine) {
    // 2100 is no leap year: Wed Feb 29 2108 fits, but no Feb 29 of the 28 years up to it is a Monday.
    std::string log = Write("w.log",
                            "Start\tMon Feb 29 09:00:00\t00:00:00\t$0.00\tx\n"
                            "Start\tWed Feb 29 09:00:00\t00:00:00\t$0.00\tx\n"
                            "Stop\tWed Feb 29 10:00:00\t01:00:00\t$50.00\tx\n");
    SetChanged(log, 2108, 3, 2);
    ReadResult r = ReadReport(log);
    EXPECT_EQ(Totals(r.report), "2108-02-29|x|1|3600|5000\n");
    // The limit named is the date of the line after, 2108-02-29, not the day of the file's change.
    // The skipped Start is not reported as an open session as well.
    EXPECT_EQ(r.messages, log + ":1: the weekday fits this date in none of the 28 years up to 2108-02-29\n");
}

TEST_F(Reader, AYearGivenThatHasNoSuchDateSkipsTheLine) {
    std::string log = Write("g.log",
                            "Start\tTue Feb 28 09:00:00\t00:00:00\t$0.00\tx\n"
                            "Stop\tWed Feb 29 10:00:00\t01:00:00\t$50.00\tx\n");
    Options options;
    options.year = 2023;
    ReadResult r = ReadReport(log, options);
    EXPECT_EQ(r.messages, log + ":1: Start with no Stop after it: the session is open and not counted\n" + log +
                              ":2: there is no such date in 2023\n");
    ASSERT_EQ(r.report.open.size(), 1u);
    EXPECT_EQ(r.report.open[0].date, (Date{2023, 2, 28}));
}

TEST_F(Reader, FromAndToKeepTheSessionsStartedOnTheirDatesInclusive) {
    std::string lines;
    for (const char* day : {"Sat Feb 28", "Sun Mar 01", "Tue Mar 31", "Wed Apr 01"})
        lines += std::string("Start\t") + day + " 23:00:00\t00:00:00\t$0.00\tx\n" + "Stop\t" + day +
                 " 23:59:59\t00:59:59\t$10.00\tx\n";
    std::string log = Write("r.log", lines);
    SetChanged(log, 2026, 4, 2);
    struct Case {
        const char *from, *to;
        long sessions;
    };
    // Sessions start on Feb 28, Mar 1, Mar 31 and Apr 1. The first two ranges differ by one day at
    // either end, which takes the count from 2 to 0 and shows that both limits are inclusive. An
    // empty text leaves that side without a limit.
    const Case cases[] = {{"2026-03-01", "2026-03-31", 2}, {"2026-03-02", "2026-03-30", 0},
                          {"2026-02-28", "", 4},           {"", "2026-02-28", 1},
                          {"2026-04-01", "2026-04-01", 1}, {"", "", 4}};
    for (const Case& c : cases) {
        Options options;
        Date date;
        // A text that fails to parse still sets the limit, to Date{}, so it is not mistaken for
        // having no limit.
        if (*c.from) options.from = ParseDayText(c.from, date) ? date : Date{};
        if (*c.to) options.to = ParseDayText(c.to, date) ? date : Date{};
        EXPECT_EQ(ReadReport(log, options).report.total.sessions, c.sessions) << c.from << " " << c.to;
    }
}

TEST_F(Reader, GroupsByWeekMonthAndTask) {
    std::string log = Write("g.log",
                            "Start\tSun Mar 01 09:00:00\t00:00:00\t$0.00\tb\nStop\tSun Mar 01 10:00:00\t01:00:00\t$1.00\tb\n"
                            "Start\tMon Mar 02 09:00:00\t01:00:00\t$1.00\ta\nStop\tMon Mar 02 10:00:00\t02:00:00\t$2.00\ta\n"
                            "Start\tWed Apr 01 09:00:00\t02:00:00\t$2.00\ta\nStop\tWed Apr 01 10:00:00\t03:00:00\t$3.00\ta\n");
    SetChanged(log, 2026, 4, 2);
    // Sunday March 1 and Monday March 2 fall in different weeks, W09 and W10, because ISO weeks
    // begin on Monday. Grouping by task leaves the period empty, so those rows begin with a bar,
    // and the two sessions of a add up to 7200 s.
    const std::pair<Grouping, const char*> cases[] = {
        {Grouping::Week, "2026-W09|b|1|3600|100\n2026-W10|a|1|3600|100\n2026-W14|a|1|3600|100\n"},
        {Grouping::Month, "2026-03|a|1|3600|100\n2026-03|b|1|3600|100\n2026-04|a|1|3600|100\n"},
        {Grouping::Task, "|a|2|7200|200\n|b|1|3600|100\n"},
    };
    for (const auto& [by, rows] : cases) {
        Options options;
        options.by = by;
        EXPECT_EQ(Totals(ReadReport(log, options).report), rows);
    }
}

TEST_F(Reader, LineEndingsLastLinesAndCodePages) {
    // LF and CR LF mixed, no line ending at the end, a Windows-1252 task and a UTF-8 one.
    std::string log = Write("e.log",
                            "Start\tMon Jan 03 09:00:00\t00:00:00\t$0.00\tCaf\xE9\n"
                            "Stop\tMon Jan 03 10:00:00\t01:00:00\t$50.00\tCaf\xE9\r\n"
                            "Start\tMon Jan 03 11:00:00\t01:00:00\t$50.00\tCaf\xC3\xA9\r\n"
                            "Stop\tMon Jan 03 11:30:00\t01:30:00\t$75.00\tCaf\xC3\xA9");
    SetChanged(log, 2022, 1, 3);
    ReadResult r = ReadReport(log);
    // The byte E9 and the pair C3 A9 are the same letter in the two encodings, so both sessions
    // must land in one row: 3600 + 1800 s and 5000 + 2500 cents. A carriage return left on the
    // task would split the row, and losing the unterminated last line would lose the second
    // session.
    EXPECT_EQ(Totals(r.report), "2022-01-03|Caf\xC3\xA9|2|5400|7500\n");
    EXPECT_EQ(r.messages, "");
}

TEST_F(Reader, LongLinesAndLogsOfManyChunks) {
    // More than one chunk of the reader, with a line too long to keep in the middle.
    std::string lines;
    // A pair takes 82 + 81 = 163 bytes, so 12000 pairs are 1,956,000 bytes. The long line adds
    // 200,042, which brings the log past the 2 MiB asserted below; fewer pairs or shorter tasks
    // could fall under it.
    const int pairs = 12000;
    for (int i = 0; i < pairs; ++i) {
        lines += "Start\tMon Jan 03 09:00:00\t00:00:00\t$0.00\t" + std::string(40, 'a') + "\n";
        lines += "Stop\tMon Jan 03 09:00:01\t00:00:01\t$0.01\t" + std::string(40, 'a') + "\n";
        if (i == pairs / 2) lines += "Start\tMon Jan 03 09:00:00\t00:00:00\t$0.00\t" + std::string(200000, 'x') + "\n";
    }
    ASSERT_GT(lines.size(), 2u * 1024 * 1024);
    // The extra line feed makes an empty last line, number 24000 + 1 + 1 = 2 * pairs + 2. That
    // number comes out right only if the skipped long line is counted too.
    std::string log = Write("l.log", lines + "\n");
    SetChanged(log, 2022, 1, 3);
    ReadResult r = ReadReport(log);
    EXPECT_EQ(r.report.total.sessions, pairs);
    EXPECT_EQ(r.report.total.seconds, pairs);
    EXPECT_EQ(r.messages, log + ":" + std::to_string(pairs + 3) + ": not a log line: longer than 65536 bytes\n" + log +
                              ":" + std::to_string(2 * pairs + 2) + ": not a log line: it has fewer than 5 fields\n");
}

TEST_F(Reader, ALogThatCannotBeReadIsReported) {
    // Opening a pipe for reading normally waits for a writer, and none comes here, so a reader
    // that opened it that way would hang the test.
    ASSERT_EQ(mkfifo(Path("pipe.log").c_str(), 0600), 0);
    // Path("") is the test's folder itself, and /dev/zero would deliver bytes without end.
    const std::pair<std::string, const char*> cases[] = {
        {Path("missing.log"), "No such file or directory"},
        {Path(""), "not a regular file"},
        {Path("pipe.log"), "not a regular file"},  // refused at once, not waited on
        {"/dev/zero", "not a regular file"},
    };
    for (const auto& [path, why] : cases) {
        ReadResult r = ReadReport(path);
        EXPECT_FALSE(r.read) << path;
        EXPECT_EQ(r.messages, "kbx-report: " + path + ": " + why + "\n");
    }
    // An empty log is a successful read with no sessions, unlike the failures above.
    ReadResult empty = ReadReport(Write("empty.log", ""));
    EXPECT_TRUE(empty.read);
    EXPECT_EQ(empty.report.total.sessions, 0);
}

}  // namespace
}  // namespace report
