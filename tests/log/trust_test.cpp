// A timer file may come from anyone: its log path is written or deleted only once this
// user chose or confirmed it, and never when it is anything but a regular file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "log/log.h"
#include "log_texts.h"
#include "support/file_bytes.h"
#include "support/program_fixture.h"

namespace {

class LogTrustTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // A folder of its own each time: what a run trusts, it trusts until it ends.
        std::string pattern = (std::filesystem::temp_directory_path() / "kbx-trust-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        victim = (dir / "victim").string();
        WriteWhole(victim, "precious\n");
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        ProgramTest::TearDown();
    }
    static std::string TrustFile() { return ConfigFolder() + "/kobaltix/trusted-logs"; }
    // The record as a foreign timer file brings it.
    void LoadForeign(const std::string& log, LONG loggingOn, LONG resetOnReset) {
        lstrcpy(Timer.LogFileName, log.c_str());
        Timer.LoggingOn = loggingOn;
        Timer.ResetLogOnReset = resetOnReset;
    }
    std::vector<automation::MessageBoxRecord> Questions() const {
        std::vector<automation::MessageBoxRecord> asked;
        for (const auto& box : automation::MessageBoxes())
            if (box.text.starts_with(kQuestionStart)) asked.push_back(box);
        return asked;
    }

    std::filesystem::path dir;
    std::string victim;
};

TEST_F(LogTrustTest, AnUntrustedLogPathIsAskedAboutOnce) {
    struct Case {
        const char* what;
        LONG loggingOn, resetOnReset;
        int answer;  // 0: Return, the default button
        bool asked;
        LONG loggingAfter, resetAfter;
        const char* resetClause;
    };
    const Case cases[] = {
        {"logging off", 0, 0, IDYES, false, 0, 0, ""},
        {"logging on, Return", 1, 0, 0, true, 0, 0, ""},
        {"logging on, No", 1, 0, IDNO, true, 0, 0, ""},
        {"reset on reset alone, No", 0, 1, IDNO, true, 0, 0, "and deletes it at File, Reset.\n"},
        {"both, No", 1, 1, IDNO, true, 0, 0, "and deletes it at File, Reset.\n"},
        {"both, Yes", 1, 1, IDYES, true, 1, 1, "and deletes it at File, Reset.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(ConfigFolder());
        automation::ClearMessageBoxes();
        if (c.answer) automation::AnswerMessageBoxes({c.answer});
        LoadForeign(victim, c.loggingOn, c.resetOnReset);
        ConfirmLogPath(MainWindow);
        EXPECT_EQ(Timer.LoggingOn, c.loggingAfter);
        EXPECT_EQ(Timer.ResetLogOnReset, c.resetAfter);
        EXPECT_EQ(ReadWhole(victim), "precious\n");
        ASSERT_EQ(automation::MessageBoxes().size(), c.asked ? 1u : 0u);
        if (!c.asked) continue;
        const automation::MessageBoxRecord& box = automation::MessageBoxes()[0];
        EXPECT_EQ(box.text, std::string(kQuestionStart) + victim + "\n" + c.resetClause + "\nLog to this file?");
        EXPECT_EQ(box.caption, "Warning");
        EXPECT_EQ(box.owner, MainWindow);
        EXPECT_EQ(box.style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TASKMODAL));

        // Asked again next time unless it was Yes.
        automation::ClearMessageBoxes();
        LoadForeign(victim, 1, 0);
        ConfirmLogPath(MainWindow);
        EXPECT_EQ(Questions().size(), c.answer == IDYES ? 0u : 1u);
    }
}

TEST_F(LogTrustTest, YesRemembersTheFullPathForThisUserAlone) {
    const std::filesystem::path sub = dir / "sub";
    std::filesystem::create_directories(sub);
    // What the list held stays, a last line without its line end too.
    const std::string earlier = "/elsewhere/a.log\n" + std::string(5000, 'x') + "\n/elsewhere/b.log";
    std::filesystem::create_directories(ConfigFolder() + "/kobaltix");
    WriteWhole(TrustFile(), earlier);
    automation::AnswerMessageBoxes({IDYES});
    LoadForeign((sub / ".." / "victim").string(), 1, 0);
    ConfirmLogPath(MainWindow);
    EXPECT_EQ(ReadWhole(TrustFile()), earlier + "\n" + victim + "\n");
    struct stat st;
    ASSERT_EQ(stat(TrustFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The same file by another spelling is the same trusted path.
    EXPECT_TRUE(IsTrustedLogPath(victim.c_str()));
    EXPECT_TRUE(IsTrustedLogPath((dir / "." / "victim").string().c_str()));
    EXPECT_FALSE(IsTrustedLogPath((dir / "other").string().c_str()));
}

// A line of the list trusts the one path it holds whole, however long the list.
TEST_F(LogTrustTest, OnlyAWholeLineOfTheListTrustsItsPath) {
    struct Case {
        const char* what;
        std::string list;
        bool trusted;
    };
    const Case cases[] = {
        {"its line", victim + "\n", true},
        {"its last line, without a line end", "/a.log\n" + victim, true},
        {"after a line longer than any path", std::string(3 * 4096, 'x') + "\n" + victim + "\n", true},
        {"a longer line", victim + ".old\n", false},
        {"part of a line", victim.substr(0, victim.size() - 1) + "\n", false},
        {"ended by a NUL", victim + std::string("\0junk\n", 6), false},
        {"with a carriage return", victim + "\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::create_directories(ConfigFolder() + "/kobaltix");
        WriteWhole(TrustFile(), c.list);
        EXPECT_EQ(IsTrustedLogPath(victim.c_str()), c.trusted);
    }
}

// A path with a line break in it cannot slip a second path into the list.
TEST_F(LogTrustTest, APathWithALineBreakIsTrustedForThisRunOnly) {
    // Folders that others may make in a shared one.
    std::filesystem::create_directories(dir.string() + "/x\n" + dir.string());
    const std::string forged = dir.string() + "/x\n" + victim;
    automation::AnswerMessageBoxes({IDYES});
    LoadForeign(forged, 1, 0);
    ConfirmLogPath(MainWindow);
    EXPECT_TRUE(IsTrustedLogPath(forged.c_str()));
    EXPECT_FALSE(IsTrustedLogPath(victim.c_str()));
    EXPECT_FALSE(std::filesystem::exists(TrustFile()));
}

TEST_F(LogTrustTest, ADamagedOrUnwritableListIsNeverFatal) {
    struct Case {
        const char* what;
        void (*spoil)();
    };
    const Case cases[] = {
        {"binary junk", [] { WriteWhole(TrustFile(), std::string("\0\xff\n/\n\x1b[2J", 10) + std::string(9000, 'x')); }},
        {"empty", [] { WriteWhole(TrustFile(), ""); }},
        {"a folder in its place", [] { std::filesystem::create_directories(TrustFile()); }},
        {"a pipe in its place, which nothing writes", [] { ASSERT_EQ(mkfifo(TrustFile().c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(ConfigFolder());
        std::filesystem::create_directories(ConfigFolder() + "/kobaltix");
        c.spoil();
        const std::string log = (dir / c.what).string();
        automation::ClearMessageBoxes();
        automation::AnswerMessageBoxes({IDYES});
        LoadForeign(log, 1, 0);
        ConfirmLogPath(MainWindow);
        EXPECT_EQ(Questions().size(), 1u);
        EXPECT_EQ(Timer.LoggingOn, 1);
        // This run logs there whether or not the list could be written.
        EXPECT_TRUE(IsTrustedLogPath(log.c_str()));
        EXPECT_GT(LogEvent("Start"), 0);
    }
}

// A log the user chooses or turns on in the dialog needs no question.
TEST_F(LogTrustTest, TheLoggingDialogTrustsWhatTheUserChoseOrTurnedOn) {
    struct Case {
        const char* what;
        bool choose, checkLogging, ok;
        bool trusted;
    };
    const Case cases[] = {
        {"chosen, OK", true, false, true, true},
        {"turned on, OK", false, true, true, true},
        {"shown only, OK", false, false, true, false},
        {"chosen and turned on, Cancel", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(ConfigFolder());
        const std::string log = (dir / (std::string(c.what) + ".log")).string();
        InitTimerRecord();
        lstrcpy(Timer.LogFileName, log.c_str());
        if (c.choose) automation::AnswerFileDialogs({log});
        Run(RunLoggingDialog, [&](HWND dialog) {
            if (c.choose) ClickItem(dialog, IDD_SETLOGFILE);
            if (c.checkLogging) ClickItem(dialog, IDD_LOGGINGON);
            ClickItem(dialog, c.ok ? IDOK : IDCANCEL);
        });
        EXPECT_EQ(IsTrustedLogPath(log.c_str()), c.trusted);
        automation::ClearMessageBoxes();
        Timer.LoggingOn = 1;
        ConfirmLogPath(MainWindow);
        EXPECT_EQ(Questions().size(), c.trusted ? 0u : 1u);
    }
}

// OK with the reset box checked confirms that this timer deletes its log, from now on;
// unchecked, or cancelled, it confirms nothing.
TEST_F(LogTrustTest, TheLoggingDialogConfirmsDeletingForThisTimer) {
    const std::string log = (dir / "job.log").string();
    struct Case {
        const char* what;
        bool check, ok;
        bool deleted;
    };
    const Case cases[] = {{"checked, Cancel", true, false, false}, {"checked, OK", true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWhole(log, kLogLine);
        lstrcpy(CurrentPath, (dir / "job.KBX").c_str());
        InitTimerRecord();
        lstrcpy(Timer.LogFileName, log.c_str());
        LogDeletionConfirmed = FALSE;
        Run(RunLoggingDialog, [&](HWND dialog) {
            if (c.check) ClickItem(dialog, IDD_RESETONRESET);
            ClickItem(dialog, c.ok ? IDOK : IDCANCEL);
        });
        DeleteLogFile();
        EXPECT_EQ(std::filesystem::exists(log), !c.deleted);
    }
    // Loaded again, the same timer file deletes without a question.
    WriteWhole(log, kLogLine);
    automation::ClearMessageBoxes();
    LoadForeign(log, 0, 1);
    ConfirmLogPath(MainWindow);
    EXPECT_TRUE(Questions().empty());
    DeleteLogFile();
    EXPECT_FALSE(std::filesystem::exists(log));
}

// A link is followed only to a file that is itself trusted, checked at every line and
// every reset.
TEST_F(LogTrustTest, ALinkIsFollowedOnlyToATrustedFile) {
    const std::string log = (dir / "job.log").string();
    const std::string other = (dir / "other.log").string();
    WriteWhole(log, kLogLine);
    WriteWhole(other, kLogLine);
    TrustLogPath(log.c_str());
    LoadForeign(log, 1, 1);

    std::filesystem::remove(log);
    std::filesystem::create_symlink(other, log);
    EXPECT_EQ(LogEvent("Start"), -1);
    DeleteLogFile();
    EXPECT_EQ(ReadWhole(other), kLogLine);
    EXPECT_TRUE(std::filesystem::is_symlink(log));
    ASSERT_EQ(automation::MessageBoxes().size(), 1u);
    EXPECT_EQ(automation::MessageBoxes()[0].text, log);
    EXPECT_EQ(automation::MessageBoxes()[0].caption, "Couldn't Open File");

    // At load the link is named with where it leads; Yes trusts both.
    automation::ClearMessageBoxes();
    automation::AnswerMessageBoxes({IDYES});
    ConfirmLogPath(MainWindow);
    ASSERT_EQ(Questions().size(), 1u);
    EXPECT_NE(Questions()[0].text.find(log + "\n(a link to " + other + ")\n"), std::string::npos);
    EXPECT_GT(LogEvent("Stop"), 0);
    EXPECT_TRUE(ReadWhole(other).starts_with(std::string(kLogLine) + "Stop\t"));
    DeleteLogFile();
    EXPECT_FALSE(std::filesystem::exists(other));
    EXPECT_TRUE(std::filesystem::is_symlink(log));
}

// The device nodes are the test's own, never the machine's: a fault here must not
// remove the machine's /dev/null.
TEST_F(LogTrustTest, OnlyARegularFileIsEverALog) {
    const std::string fifo = (dir / "fifo.log").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = (dir / "folder.log").string();
    std::filesystem::create_directories(folder);
    std::vector<std::string> paths = {fifo, folder};
    struct Device {
        const char* name;
        unsigned major, minor;
    };
    for (const Device& d : {Device{"null.log", 1, 3}, Device{"full.log", 1, 7}}) {
        const std::string node = (dir / d.name).string();
        if (mknod(node.c_str(), S_IFCHR | 0600, makedev(d.major, d.minor)) == 0) paths.push_back(node);
    }
    if (paths.size() == 2) std::printf("device nodes skipped: mknod needs root\n");
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        automation::ClearMessageBoxes();
        TrustLogPath(path.c_str());
        LoadForeign(path, 1, 1);
        LogDeletionConfirmed = TRUE;
        EXPECT_EQ(LogEvent("Start"), -1);  // a FIFO no one reads does not hang the timer
        ASSERT_EQ(automation::MessageBoxes().size(), 1u);
        EXPECT_EQ(automation::MessageBoxes()[0].caption, "Couldn't Open File");
        DeleteLogFile();
        EXPECT_TRUE(std::filesystem::exists(path));
    }
}

// Readers of a shared log may lock it as they like: no timer waits for them.
TEST_F(LogTrustTest, AReadersLockDoesNotBlockTheLog) {
    const std::string log = (dir / "shared.log").string();
    WriteWhole(log, "");
    TrustLogPath(log.c_str());
    const int reader = open(log.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(flock(reader, LOCK_EX | LOCK_NB), 0);
    LoadForeign(log, 1, 0);
    EXPECT_GT(LogEvent("Start"), 0);
    EXPECT_TRUE(automation::MessageBoxes().empty());
    close(reader);
    EXPECT_TRUE(ReadWhole(log).starts_with("Start\t"));
}

}  // namespace
