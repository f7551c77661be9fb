// Logs written by the real program, through its Start, Stop and Reset commands on the
// test clock, then read into a report.
#include <cstdlib>
#include <cstring>

#include "formats.h"
#include "log/log.h"
#include "report_fixture.h"
#include "timer_file.h"
#include "support/app_fixture.h"

namespace report {
namespace {

// Turns local time into clock seconds through mktime, so the result depends on the time zone in
// force: call it after SetUp has set TZ. Years count from 1900 and months from 0 in tm, and -1
// lets the library decide on daylight saving.
LONG LocalSeconds(int year, int month, int day, int hour, int minute) {
    std::tm t = {};
    t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day, t.tm_hour = hour, t.tm_min = minute;
    t.tm_isdst = -1;
    return static_cast<LONG>(std::mktime(&t));
}

// Runs the real commands on the program's one global Timer, with logging on and a rate of 60.00 an
// hour, which is 1.00 a minute and makes the expected amounts easy to check.
class ProgramLog : public TimerApp {
protected:
    void SetUp() override {
        TimerApp::SetUp();
        setenv("TZ", "EST5", 1);  // local time apart from UTC
        // The C library takes up a changed TZ here; the tests' dates and the log's times both
        // depend on it.
        tzset();
        // The answer is queued before Start, which may ask a question; the boxes are cleared
        // afterwards so that a test sees only those of its own commands.
        automation::AnswerMessageBoxes({IDYES});
        Start(Path("job"));
        automation::ClearMessageBoxes();
        log = Path("activity.log");
        Timer.LoggingOn = 1;
        // Copied into the record's fixed array, so the path of the test folder has to fit it. The
        // name must be in place before the next call, which is given that array.
        std::strcpy(Timer.LogFileName, log.c_str());
        TrustLogPath(Timer.LogFileName);
        Timer.HourlyRate = 60.0;
    }
    void TearDown() override {
        // The base is taken down while the test's time zone still holds; only then is TZ removed
        // and read again.
        TimerApp::TearDown();
        unsetenv("TZ");
        tzset();
    }
    std::string log;
};

TEST_F(ProgramLog, SessionsAcrossNewYearWithAnAddInAResetAndAnOpenStart) {
    // The session runs from 23:30 on 31 December to 00:30 in the new year, and all 3600 seconds
    // count for the first day.
    automation::SetClock(LocalSeconds(2025, 12, 31, 23, 30));
    std::strcpy(Timer.Task, "Design review");
    Command(IDC_START);
    automation::AdvanceClock(3600);  // past midnight: the session stays on its first day
    Command(IDC_STOP);

    automation::SetClock(LocalSeconds(2026, 1, 2, 9, 0));
    std::strcpy(Timer.Task, "Meetings");
    // Set before the Start, so it belongs to no session: the counter is already at 62.50 when this
    // one begins, and only the growth from there is billed.
    Timer.AddIn = 2.50;
    Command(IDC_START);
    automation::AdvanceClock(1801);  // 90.0166 is charged as 90.02
    Command(IDC_STOP);

    automation::SetClock(LocalSeconds(2026, 1, 2, 14, 0));
    Command(IDC_START);
    automation::AdvanceClock(600);
    // Queued before the command, because Reset asks its question while the command runs.
    automation::AnswerMessageBoxes({IDOK});
    Command(IDM_RESET);  // a Stop, then the Reset of the counters
    automation::SetClock(LocalSeconds(2026, 1, 2, 15, 0));
    Command(IDC_START);  // never stopped
    // A message box whose text is the log's path is taken as the sign that a line could not be
    // written.
    for (const std::string& text : MessageTexts()) EXPECT_NE(text, log) << "a line was lost";

    // The log as the timer left it, changed at the time of its last line.
    SetChanged(log, 2026, 1, 2);
    ReadResult r = ReadReport(log);
    ASSERT_TRUE(r.read);
    ASSERT_EQ(r.report.rows.size(), 2u) << ReadBytes(log);
    const Totals& first = r.report.rows[{"2025-12-31", "Design review"}];
    EXPECT_EQ(first.sessions, 1);
    EXPECT_EQ(first.seconds, 3600);
    EXPECT_EQ(first.cents, 6000);
    const Totals& second = r.report.rows[{"2026-01-02", "Meetings"}];
    EXPECT_EQ(second.sessions, 2);
    // The second session of 1801 seconds and the third of 600 fall on one day under one task, so
    // they share a row.
    EXPECT_EQ(second.seconds, 2401);
    EXPECT_EQ(second.cents, 3002 + 1000);  // 92.52 - 62.50, then 102.52 - 92.52
    ASSERT_EQ(r.report.resets.size(), 1u);
    EXPECT_EQ(r.report.resets[0].date, (Date{2026, 1, 2}));
    EXPECT_EQ(r.report.resets[0].hour, 14);
    EXPECT_EQ(r.report.resets[0].minute, 10);
    ASSERT_EQ(r.report.open.size(), 1u);
    EXPECT_EQ(r.report.open[0].hour, 15);
    EXPECT_EQ(r.report.open[0].task, "Meetings");
    EXPECT_EQ(r.messages, log + ":8: Start with no Stop after it: the session is open and not counted\n");

    // The same log by month, where the New Year splits it.
    Options byMonth;
    byMonth.by = Grouping::Month;
    ReadResult months = ReadReport(log, byMonth);
    // The rows are ordered by period, so the first and last are the oldest and the newest month.
    EXPECT_EQ(months.report.rows.begin()->first.first, "2025-12");
    EXPECT_EQ(months.report.rows.rbegin()->first.first, "2026-01");
}

TEST_F(ProgramLog, TwoTimersOnOneLogEachBillTheirOwnSessions) {
    // Two clients' timers, I at 60.00 and G at 120.00 an hour, write one log: Start I,
    // Start G, Stop I, Reset I, Start I, Stop G, Stop I. The program holds one timer, so
    // each command runs on the record of the timer it is for.
    TimerRecord i = Timer, g = Timer;
    std::strcpy(i.Task, "I");
    std::strcpy(g.Task, "G");
    g.HourlyRate = 120.0;
    // Loads the timer's record, runs the command on it and stores the result. Without the copy
    // back, a Stop would not know of the Start before it, and the two timers would mix their
    // counters.
    auto on = [&](TimerRecord& timer, int command) {
        Timer = timer;
        Command(command);
        timer = Timer;
    };
    automation::SetClock(LocalSeconds(2026, 3, 2, 9, 0));
    on(i, IDC_START);
    automation::AdvanceClock(3);
    on(g, IDC_START);
    automation::AdvanceClock(4);
    on(i, IDC_STOP);  // 7 s
    automation::AnswerMessageBoxes({IDOK});
    on(i, IDM_RESET);
    automation::AdvanceClock(1);
    on(i, IDC_START);
    automation::AdvanceClock(1);
    on(g, IDC_STOP);  // 6 s
    automation::AdvanceClock(5);
    on(i, IDC_STOP);  // 6 s
    SetChanged(log, 2026, 3, 2);

    ReadResult r = ReadReport(log);
    ASSERT_TRUE(r.read);
    // No message and nothing ambiguous: every Stop in the interleaved log was matched to the Start
    // of its own timer.
    EXPECT_EQ(r.messages, "") << ReadBytes(log);
    const Totals& mine = r.report.rows[{"2026-03-02", "I"}];
    const Totals& theirs = r.report.rows[{"2026-03-02", "G"}];
    EXPECT_EQ(mine.sessions, 2) << ReadBytes(log);
    EXPECT_EQ(mine.seconds, 13);
    // At 60.00 an hour 7 seconds are 11.67 cents, charged as 12, and 6 seconds are 10. G's 6
    // seconds at 120.00 make 20.
    EXPECT_EQ(mine.cents, 12 + 10);
    EXPECT_EQ(theirs.sessions, 1);
    EXPECT_EQ(theirs.seconds, 6);
    EXPECT_EQ(theirs.cents, 20);
    EXPECT_EQ(r.report.resets.size(), 1u);
    EXPECT_TRUE(r.report.ambiguous.empty());
}

TEST_F(ProgramLog, AWindows1252TaskIsReadAsTheTimerWroteIt) {
    automation::SetClock(LocalSeconds(2026, 3, 2, 9, 0));
    // In Windows-1252, E9 is the accented e and 80 the euro sign; the report must give them as
    // UTF-8, C3 A9 and E2 82 AC. The space after each escape also ends it, as a hex escape takes
    // in every hex digit that follows.
    std::strcpy(Timer.Task, "Caf\xE9 \x80 5");  // the timer's texts are Windows-1252
    Command(IDC_START);
    automation::AdvanceClock(60);
    Command(IDC_STOP);
    SetChanged(log, 2026, 3, 2);
    ReadResult r = ReadReport(log);
    ASSERT_EQ(r.report.rows.size(), 1u) << ReadBytes(log);
    EXPECT_EQ(r.report.rows.begin()->first.second, "Caf\xC3\xA9 \xE2\x82\xAC 5");
    EXPECT_EQ(r.report.rows.begin()->second.cents, 100);
}

TEST_F(ProgramLog, TheInvoiceOfATimerTheProgramSavedBillsItsTimeAndAddInsApart) {
    std::strcpy(Timer.Title, "Acme Ltd");
    automation::SetClock(LocalSeconds(2026, 3, 2, 9, 0));
    std::strcpy(Timer.Task, "Design");
    Command(IDC_START);
    automation::AdvanceClock(5400);
    Command(IDC_STOP);
    automation::SetClock(LocalSeconds(2026, 3, 3, 9, 0));
    std::strcpy(Timer.Task, "Visit");
    Command(IDC_START);
    automation::AdvanceClock(1800);
    // Set between Start and Stop, so it falls within this session and is billed with it, unlike an
    // add-in that was there before the Start.
    Timer.AddIn = 12.50;  // materials, added during the visit
    Command(IDC_STOP);
    ASSERT_TRUE(SaveTimer(MainWindow));
    // Comes after the last command that writes to the log, since another write would change the
    // date again.
    SetChanged(log, 2026, 3, 3);

    LogReport r;
    std::string error;
    // The timer file has to be read first: it supplies the path of the log that ReadLog opens
    // next.
    ASSERT_TRUE(ReadTimerFile(CurrentPath, r, error)) << CurrentPath << ": " << error;
    std::FILE* messages = std::tmpfile();
    // The rows are added to the report that already holds the timer's title and rate, which the
    // invoice needs for its lines. Messages go to a temporary file that vanishes when it is
    // closed.
    ASSERT_TRUE(ReadLog(r.path, Options{}, std::vector<LogReport*>{&r}, messages));
    std::fclose(messages);
    Invoice invoice;
    ASSERT_TRUE(ParseInvoice("[From]\nName=Me\nAddress=Here\n[Client]\nName=Acme Ltd\nAddress=There\n"
                             "[Invoice]\nNumber=7\nDate=2026-03-31\nDue=2026-04-30\nTaxRate=20\n",
                             "inv.ini", invoice, error))
        << error;
    const std::string page = InvoiceHtml({r}, View{}, invoice);
    // 1.5 hours and half an hour at 60.00 make 90.00 and 30.00; with 12.50 of add-ins the subtotal
    // is 132.50, the tax at 20 percent 26.50 and the total 159.00. The default view writes a
    // decimal point and no currency symbol.
    for (const char* part : {
             "<tr><td>2026-03-02</td><td>Design</td><td class=\"n\">1.50</td><td class=\"n\">60.00</td>"
             "<td class=\"n\">90.00</td></tr>",
             "<tr><td>2026-03-03</td><td>Visit</td><td class=\"n\">0.50</td><td class=\"n\">60.00</td>"
             "<td class=\"n\">30.00</td></tr>",
             "Add-ins: Visit</td><td class=\"n\"></td><td class=\"n\"></td><td class=\"n\">12.50</td>",
             "Subtotal</th><th class=\"n\">2.00</th><th></th><th class=\"n\">132.50</th>",
             "Tax 20%</th><th class=\"n\"></th><th></th><th class=\"n\">26.50</th>",
             "Total</th><th class=\"n\"></th><th></th><th class=\"n\">159.00</th>",
             "<th>Period</th><td>2026-03-02 to 2026-03-03</td>"})
        EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page << ReadBytes(log);
}

}  // namespace
}  // namespace report
