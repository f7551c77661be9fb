// The report's forms from a hand-made report: the exact text table, CSV and JSON quoting,
// and the file the report is written to.
#include <gtest/gtest.h>

#include "formats.h"
#include "output.h"
#include "report_fixture.h"

namespace report {
namespace {

// Checks the exact output of TextReport, CsvReport, JsonReport and HtmlReport, and then how
// WriteOutput puts a report on disk. The format tests start from the report built here, which is
// returned by value, so a test can change its path without touching another test. Rows are keyed
// by period and task and hold sessions, seconds and cents; the total is summed from them, here 4
// sessions, 374400 seconds and 35995 cents. The last test needs real files and works in a
// temporary folder.
LogReport Sample() {
    LogReport log;
    log.path = "jobs/acme.log";
    log.rows[{"2026-12-14", "Design review"}] = {2, 11700, 29250};
    // Added after "Design review" but expected before it, because the map orders its keys by
    // period and then by task text.
    log.rows[{"2026-12-14", "Caf\xC3\xA9, \"north\""}] = {1, 2700, 6750};
    // An empty task, an hours figure wide enough to stretch its column, and a negative amount
    // below one unit, whose sign would vanish if it came from -5 / 100 = 0 alone.
    log.rows[{"2026-12-15", ""}] = {1, 360000, -5};
    for (const auto& [key, t] : log.rows) log.total.Add(t);
    log.open.push_back({{2026, 12, 16}, 9, 5, 0, "Line\nbreak", 12});
    log.resets.push_back({{2026, 12, 17}, 17, 0, 1, "", 14});
    return log;
}

TEST(Formats, TheTextTableIsAlignedWithTotalsPerLogAndAGrandTotal) {
    LogReport second;
    second.path = "b.log";
    second.rows[{"2026-12-14", "x"}] = {1, 60, 100};
    second.total = {1, 60, 100};
    // Both tables share their column widths: b.log is padded for the 100:00:00 of the first log.
    // The accented letter takes two bytes but one column. The grand total adds the two logs:
    // 374400 + 60 seconds is 104:01:00, and 35995 + 100 cents is 360.95.
    EXPECT_EQ(TextReport({Sample(), second}, Grouping::Day),
              "jobs/acme.log\n"
              "Date         Task           Sessions      Hours  Amount\n"
              "2026-12-14   Caf\xC3\xA9, \"north\"         1    0:45:00   67.50\n"
              "2026-12-14   Design review         2    3:15:00  292.50\n"
              "2026-12-15                         1  100:00:00   -0.05\n"
              "Total                              4  104:00:00  359.95\n"
              "Open, not counted: 2026-12-16 09:05:00  Line break\n"
              "Counters reset: 2026-12-17 17:00:01\n"
              "\n"
              "b.log\n"
              "Date         Task           Sessions      Hours  Amount\n"
              "2026-12-14   x                     1    0:01:00    1.00\n"
              "Total                              1    0:01:00    1.00\n"
              "\n"
              "Grand total                        5  104:01:00  360.95\n");
    // Rows grouped by task have an empty period, so the Date column goes away, and a single log
    // gets no grand total.
    LogReport byTask;
    byTask.path = "t.log";
    byTask.rows[{"", "x"}] = {1, 60, 100};
    byTask.total = {1, 60, 100};
    EXPECT_EQ(TextReport({byTask}, Grouping::Task),
              "t.log\n"
              "Task   Sessions    Hours  Amount\n"
              "x             1  0:01:00    1.00\n"
              "Total         1  0:01:00    1.00\n");
}

TEST(Formats, CsvFieldsAreQuotedAsRfc4180Says) {
    LogReport log = Sample();
    log.path = "jobs/a,b.log";
    // Fields with a comma or a quote are quoted and inner quotes doubled, while plain and empty
    // ones stay bare. Lines end in CR LF, hours are decimal (2700 / 3600 = 0.75), and neither
    // totals nor open sessions get a line.
    EXPECT_EQ(CsvReport({log}),
              "log,period,task,sessions,seconds,hours,amount\r\n"
              "\"jobs/a,b.log\",2026-12-14,\"Caf\xC3\xA9, \"\"north\"\"\",1,2700,0.75,67.50\r\n"
              "\"jobs/a,b.log\",2026-12-14,Design review,2,11700,3.25,292.50\r\n"
              "\"jobs/a,b.log\",2026-12-15,,1,360000,100.00,-0.05\r\n");
}

TEST(Formats, JsonEscapesQuotesBackslashesAndControls) {
    LogReport log = Sample();
    log.path = "C:\\jobs\\acme.log";
    const std::string json = JsonReport({log});
    // Four backslashes in this literal are two in the JSON, which stand for one in the path.
    EXPECT_NE(json.find("{\"log\": \"C:\\\\jobs\\\\acme.log\","), std::string::npos) << json;
    EXPECT_NE(json.find("\"task\": \"Caf\xC3\xA9, \\\"north\\\"\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"open\": [{\"date\": \"2026-12-16\", \"time\": \"09:05:00\", \"task\": \"Line\\u000abreak\"}]"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"total_seconds\": 374400, \"total_amount\": 359.95}"), std::string::npos) << json;
}

TEST(Formats, HtmlEscapesTextsAndNeedsNothingFromTheNetwork) {
    LogReport log = Sample();
    log.path = "<script>alert(1)</script>.log";
    const std::string html = HtmlReport({log}, Grouping::Day);
    // Searches the whole page, so it also fails if the page gains a script element of its own.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;.log"), std::string::npos);
    EXPECT_EQ(html.find("http://"), html.find("http://www.w3.org/2000/svg"));  // the SVG name space alone
    EXPECT_EQ(html.find("https://"), std::string::npos);
    EXPECT_NE(html.find("Content-Security-Policy"), std::string::npos);
}

class Output : public ::testing::Test, protected ReportFolder {};

TEST_F(Output, TheReportReplacesItsFileWholeAndNeverALog) {
    std::string out = Write("report.csv", "old");
    // A mode unlike the usual default for new files, so the check below shows that it was carried
    // over from the replaced file.
    chmod(out.c_str(), 0640);
    std::string error;
    ASSERT_TRUE(WriteOutput(out, "new report", {Path("a.log")}, error)) << error;
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "new report");
    struct stat st = {};
    stat(out.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    const std::string line = "Start\tMon Jan 03 09:15:00\t00:00:00\t$0.00\t\r\n";
    std::string log = Write("a.log", line);
    std::filesystem::create_symlink(log, Path("link.csv"));
    // The link has another name but leads to the log, so comparing path texts would not be enough
    // to refuse it.
    for (const std::string& target : {log, Path("link.csv")}) {
        EXPECT_FALSE(WriteOutput(target, "report", {log}, error)) << target;
        EXPECT_EQ(error, "it is one of the logs");
    }
    EXPECT_EQ(std::filesystem::file_size(log), line.size());

    EXPECT_FALSE(WriteOutput(Path("no/such/folder.csv"), "report", {}, error));
    EXPECT_EQ(error, "No such file or directory");
    // rfind with position 0 tests for a prefix: neither the successful write nor the refused ones
    // may leave a file of that name behind.
    for (const auto& entry : std::filesystem::directory_iterator(Path("")))
        EXPECT_EQ(entry.path().filename().string().rfind(".kbx-report", 0), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace report
