/*
 * Pins down, byte for byte, what LogEvent appends to a log, what it returns and reports when it
 * cannot write, and which file endings IsActivityLogTail takes for a log. LogLineTest sets a fixed
 * time zone and a folder of its own; its tests fill the shared Timer record, mostly set the test
 * clock, call LogEvent and compare the whole file through Contents. Loops that check one case at a
 * time first clear the file or the message boxes left by the case before. LogTailTest needs none
 * of this and passes its text from memory.
 */
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "log/log.h"
#include "support/program_fixture.h"

namespace {

// Calendar seconds of a local time in the zone of the test.
LONG LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
    // mktime reads these fields in the zone in force at the call, so this gives the expected times
    // only after SetUp has set TZ. Years count from 1900 and months from 0: March 2022 becomes 122
    // and 2.
    std::tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A negative value leaves it to mktime whether daylight saving time applies; EST5 has none.
    t.tm_isdst = -1;
    return static_cast<LONG>(std::mktime(&t));
}

// Gives each test an empty folder, a trusted log path in it whose file does not exist yet, and
// logging switched on.
class LogLineTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // Five hours behind UTC all year, so local time differs from UTC.
        setenv("TZ", "EST5", 1);
        // Makes the C library take up the TZ just set before any time is converted.
        tzset();
        // The process id keeps test processes running at the same time out of each other's folder;
        // what an earlier process with the same id left is removed next.
        dir = std::filesystem::temp_directory_path() / ("kbx-log-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        path = (dir / "timer.log").string();
        lstrcpy(Timer.LogFileName, path.c_str());
        // Trust is given directly, so the tests here need no ConfirmLogPath and no answer to its
        // question.
        TrustLogPath(Timer.LogFileName);
        Timer.LoggingOn = 1;
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        ProgramTest::TearDown();
    }
    // Reads in binary so that CR LF is compared as written. A missing file gives an empty string.
    std::string Contents() const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path dir;
    std::string path;
};

TEST_F(LogLineTest, LinesHaveTheirExactBytes) {
    struct Case {
        const char* event;
        LONG clock;
        LONG elapsed;
        double rate, addIn;
        const char* task;
        const char* line;
    };
    const Case cases[] = {
        {"Stop", LocalSeconds(2022, 3, 1, 14, 5, 9), 3600, 45.0, 0.0, "Design review",
         "Stop\tTue Mar 01 14:05:09\t01:00:00\t$45.00\tDesign review\r\n"},
        {"Start", LocalSeconds(2022, 1, 3, 9, 15, 0), 0, 45.0, 0.0, "Design review",
         "Start\tMon Jan 03 09:15:00\t00:00:00\t$0.00\tDesign review\r\n"},
        {"Stop", LocalSeconds(2021, 12, 31, 23, 59, 59), 3725, 100.0, 2.5, "",
         "Stop\tFri Dec 31 23:59:59\t01:02:05\t$105.98\t\r\n"},
        {"Reset", LocalSeconds(2023, 7, 9, 0, 0, 0), 0, 100.0, 0.0, "",
         "Reset\tSun Jul 09 00:00:00\t00:00:00\t$0.00\t\r\n"},
        {"Stop", LocalSeconds(2023, 7, 9, 0, 0, 0), 360000, 0.0, -1234.5, "",
         "Stop\tSun Jul 09 00:00:00\t100:00:00\t$-1234.50\t\r\n"},
    };
    for (const Case& c : cases) {
        // LogEvent appends, so without this the second case would find two lines.
        std::filesystem::remove(path);
        automation::SetClock(c.clock);
        Timer.Elapsed = c.elapsed;
        Timer.HourlyRate = c.rate;
        Timer.AddIn = c.addIn;
        lstrcpy(Timer.Task, c.task);
        // On success the return value is the line's length in bytes, CR LF included.
        EXPECT_EQ(LogEvent(c.event), static_cast<int>(std::string(c.line).size()));
        EXPECT_EQ(Contents(), c.line);
    }
    EXPECT_TRUE(automation::MessageBoxes().empty());
}

// The 90 seconds since StartTime are added to the 30 already in Elapsed: 120 seconds, logged as
// 00:02:00.
TEST_F(LogLineTest, ARunningTimerLogsItsSecondsUpToNow) {
    LONG now = LocalSeconds(2022, 3, 1, 14, 5, 9);
    automation::SetClock(now);
    Timer.Running = 1;
    Timer.StartTime = now - 90;
    Timer.Elapsed = 30;
    LogEvent("Stop");
    EXPECT_EQ(Contents(), "Stop\tTue Mar 01 14:05:09\t00:02:00\t$0.00\t\r\n");
}

TEST_F(LogLineTest, ALongTaskIsWrittenWhole) {
    automation::SetClock(LocalSeconds(2022, 3, 1, 14, 5, 9));
    // 199 characters and the closing NUL take up 200 bytes, the whole of Timer.Task.
    const std::string task(199, 't');
    lstrcpy(Timer.Task, task.c_str());
    LogEvent("Start");
    EXPECT_EQ(Contents(), "Start\tTue Mar 01 14:05:09\t00:00:00\t$0.00\t" + task + "\r\n");
}

// Whatever a task holds, an event is one line of five fields: every control (TAB too),
// and the line and paragraph separators, are written as one blank each.
TEST_F(LogLineTest, ControlsInTheTaskBecomeBlanks) {
    struct Case {
        const char* what;
        const char* task;
        const char* logged;
    };
    // One blank replaces one character, not one byte: CR LF becomes two blanks, while the two
    // bytes of NEL and the three of a line separator become one each. In the Windows-1252 case
    // five unassigned bytes and a vertical tab make six blanks, and the bytes 85 and 80 stay
    // because they are printable there.
    const Case cases[] = {
        {"line breaks", "a\rb\nc\r\nd", "a b c  d"},
        {"tab, vertical tab, form feed", "a\tb\vc\fd", "a b c d"},
        {"escape sequence, backspace, delete", "ok\x1b[2K\x1b]0;title\x07\b\x7f!", "ok [2K ]0;title   !"},
        {"file and record separators", "g\x1c\x1d\x1e\x1fh", "g    h"},
        {"C1 controls: NEL and CSI", "g\xc2\x85h\xc2\x9bi\xc2\x80", "g h i "},
        {"line and paragraph separators", "g\xe2\x80\xa8h\xe2\x80\xa9i", "g h i"},
        {"printable UTF-8 stays", "caf\xc3\xa9 \xe2\x80\x93 \xc2\xa0\xe2\x82\xac",
         "caf\xc3\xa9 \xe2\x80\x93 \xc2\xa0\xe2\x82\xac"},
        {"Windows-1252 keeps its characters, not its holes", "caf\xe9\x85\x80\x81\x8d\x8f\x90\x9d\x0b",
         "caf\xe9\x85\x80      "},
        {"a separator among bytes that are not UTF-8", "\xe9\xe2\x80\xa8x\xc2\x85", "\xe9 x "},
    };
    automation::SetClock(LocalSeconds(2022, 3, 1, 14, 5, 9));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path);
        lstrcpy(Timer.Task, c.task);
        LogEvent("Start");
        EXPECT_EQ(Contents(), std::string("Start\tTue Mar 01 14:05:09\t00:00:00\t$0.00\t") + c.logged + "\r\n");
    }

    // A common reader, decoding as UTF-8 or as Windows-1252, sees one line of five
    // fields for each event.
    std::filesystem::remove(path);
    // Nothing is removed between these events, so the file ends up with one line per case.
    for (const Case& c : cases) {
        lstrcpy(Timer.Task, c.task);
        LogEvent("Start");
    }
    for (const char* encoding : {"utf-8", "cp1252"}) {
        // Python's splitlines also breaks at vertical tab, form feed, NEL and the Unicode
        // separators, so a control left in a task would raise the line count. The set holds the
        // distinct field counts; nine cases must print "9 {5}".
        const std::string command = std::string("python3 -c 'import sys; lines = open(sys.argv[1], encoding=\"") +
                                    encoding + "\", errors=\"replace\", newline=\"\").read().splitlines(); " +
                                    "print(len(lines), set(len(l.split(\"\\t\")) for l in lines))' " + path;
        std::FILE* reader = popen(command.c_str(), "r");
        ASSERT_NE(reader, nullptr);
        char answer[64] = "";
        const bool read = std::fgets(answer, sizeof answer, reader) != nullptr;
        // Skips only if the command failed and printed nothing, as when python3 is not installed.
        // Any output is still compared.
        if (pclose(reader) != 0 && !read) GTEST_SKIP() << "no python3";
        EXPECT_EQ(std::string(answer), std::to_string(std::size(cases)) + " {5}\n") << encoding;
    }
}

// The longest task made of two-byte controls still ends in its last character.
TEST_F(LogLineTest, ATaskOfControlsIsWrittenWhole) {
    automation::SetClock(LocalSeconds(2022, 3, 1, 14, 5, 9));
    // Stops at 198 bytes, 99 controls of two bytes, which leaves room for the "z" and the NUL.
    std::string task;
    while (task.size() + 2 < sizeof Timer.Task) task += "\xc2\x85";
    task += "z";
    lstrcpy(Timer.Task, task.c_str());
    LogEvent("Start");
    EXPECT_EQ(Contents(), "Start\tTue Mar 01 14:05:09\t00:00:00\t$0.00\t" + std::string(99, ' ') + "z\r\n");
}

// The second line must follow the first directly, with the file created by the first event alone.
TEST_F(LogLineTest, TheFirstEventCreatesTheFileAndLaterOnesAppend) {
    automation::SetClock(LocalSeconds(2022, 3, 1, 14, 5, 9));
    ASSERT_FALSE(std::filesystem::exists(path));
    LogEvent("Start");
    Timer.Elapsed = 60;
    LogEvent("Stop");
    EXPECT_EQ(Contents(),
              "Start\tTue Mar 01 14:05:09\t00:00:00\t$0.00\t\r\n"
              "Stop\tTue Mar 01 14:05:09\t00:01:00\t$0.00\t\r\n");
}

TEST_F(LogLineTest, AnExistingFileIsNeverTruncated) {
    automation::SetClock(LocalSeconds(2022, 3, 1, 14, 5, 9));
    const std::string earlier = "Stop\tMon Feb 28 17:00:00\t08:00:00\t$360.00\tDesign\r\n";
    // The temporary stream closes at the end of this statement, so the earlier line is on disk
    // before LogEvent opens the file.
    std::ofstream(path, std::ios::binary) << earlier;
    LogEvent("Reset");
    EXPECT_EQ(Contents(), earlier + "Reset\tTue Mar 01 14:05:09\t00:00:00\t$0.00\t\r\n");
}

TEST_F(LogLineTest, NothingIsWrittenWhileLoggingIsOff) {
    Timer.LoggingOn = 0;
    // Logging switched off returns 0, unlike the -1 of a log that cannot be opened, and shows no
    // box.
    EXPECT_EQ(LogEvent("Start"), 0);
    EXPECT_EQ(LogEventAt("Stop", GetCalendarTime() - 600), 0);  // the idle answers' back-dated stop
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(automation::MessageBoxes().empty());
}

TEST_F(LogLineTest, ALogThatCannotBeOpenedIsReportedWithItsPath) {
    // An empty path, a file in a folder that does not exist, and a folder in place of a file.
    const std::string paths[] = {"", (dir / "missing" / "timer.log").string(), dir.string()};
    for (const std::string& p : paths) {
        // Each path must bring up exactly one box of its own.
        automation::ClearMessageBoxes();
        lstrcpy(Timer.LogFileName, p.c_str());
        TrustLogPath(Timer.LogFileName);
        EXPECT_EQ(LogEvent("Start"), -1) << p;
        ASSERT_EQ(automation::MessageBoxes().size(), 1u) << p;
        const automation::MessageBoxRecord& box = automation::MessageBoxes()[0];
        // The box has no owner window, which is why its style carries MB_TASKMODAL.
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_EQ(box.text, p);
        EXPECT_EQ(box.caption, "Couldn't Open File");
        EXPECT_EQ(box.style, static_cast<UINT>(MB_OK | MB_TASKMODAL));
    }
}

// A device that takes no line (one like /dev/full, made in the test's own folder) is no
// log: reported, never written. A line cut short on a full disk is the robustness tests'.
TEST_F(LogLineTest, ADeviceIsNeverWrittenAndIsReported) {
    const std::string full = (dir / "full").string();
    if (mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) GTEST_SKIP() << "mknod needs root";
    lstrcpy(Timer.LogFileName, full.c_str());
    TrustLogPath(Timer.LogFileName);
    // The device fails in the same way as a path that cannot be opened, with the same caption, not
    // as a failed write.
    EXPECT_EQ(LogEvent("Start"), -1);
    ASSERT_EQ(automation::MessageBoxes().size(), 1u);
    EXPECT_EQ(automation::MessageBoxes()[0].text, full);
    EXPECT_EQ(automation::MessageBoxes()[0].caption, "Couldn't Open File");
}

}  // namespace

namespace {

// What the program takes for a log: a file that ends in a whole line as it writes one.
TEST(LogTailTest, OnlyAFileEndingInALineOfTheLogIsALog) {
    // Only the end of the text decides: other text before a log line is accepted, a command after
    // it is not. Empty text counts as a log, so an empty file can be started as one, but a bare
    // line end does not.
    struct Case {
        const char* what;
        std::string text;
        bool log;
    };
    // The well-formed line from which several cases are built; cutting its last two bytes removes
    // exactly the CR LF.
    const std::string line = "Stop\tTue Mar 01 14:05:09\t01:00:00\t$45.00\tDesign review\r\n";
    const Case cases[] = {
        {"empty", "", true},
        {"one line", line, true},
        {"after other text", "notes\n" + line, true},
        {"an empty task", "Reset\tSun Jan 02 00:00:00\t00:00:00\t$0.00\t\r\n", true},
        {"an editor's LF", "Start\tMon Jan 03 09:15:00\t00:00:00\t$0.00\tx\n", true},
        {"an earlier version's TAB in the task", "Start\tMon Jan 03 09:15:00\t00:00:00\t$0.00\ta\tb\r\n", true},
        {"a clock gone back", "Stop\tMon Jan 03 09:15:00\t-1:-2:-5\t$-5.00\t\r\n", true},
        {"a total that is no number", "Stop\tMon Jan 03 09:15:00\t00:00:01\t$-nan\t\r\n", true},
        {"a long count", "Stop\tMon Jan 03 09:15:00\t596523:14:07\t$123456789012.34\t\r\n", true},
        {"a blank before the day", "Stop\tMon Jan  3 09:15:00\t00:00:01\t$1.00\t\r\n", true},
        {"a shell file", "alias ll='ls -l'\n", false},
        {"a log line and then a command", line + "touch PWNED\n", false},
        {"no line end", line.substr(0, line.size() - 2), false},
        {"no task field", "Stop\tTue Mar 01 14:05:09\t01:00:00\t$45.00\r\n", false},
        {"another event", "Pause\tTue Mar 01 14:05:09\t01:00:00\t$45.00\t\r\n", false},
        {"another month", "Stop\tTue Foo 01 14:05:09\t01:00:00\t$45.00\t\r\n", false},
        {"one decimal", "Stop\tTue Mar 01 14:05:09\t01:00:00\t$45.0\t\r\n", false},
        {"no dollar", "Stop\tTue Mar 01 14:05:09\t01:00:00\t45.00\t\r\n", false},
        {"a CR inside", "Stop\tTue Mar 01 14:05:09\t01:00:00\t$45.00\ta\rb\r\n", false},
        {"a short date", "Stop\tTue Mar 01 14:05\t01:00:00\t$45.00\t\r\n", false},
        {"only a line end", "\r\n", false},
    };
    // The length is passed separately, so the empty case is a length of 0.
    for (const Case& c : cases)
        EXPECT_EQ(IsActivityLogTail(c.text.data(), static_cast<UINT>(c.text.size())), c.log) << c.what;
}

}  // namespace
