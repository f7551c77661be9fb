// A timer file mailed by anyone, and another local user who shares a folder with the
// user: whatever they do, nothing but a log is ever appended to or deleted, and no
// task ever reaches a file that something would run.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "log/log.h"
#include "log_texts.h"
#include "support/file_bytes.h"
#include "support/program_fixture.h"
#include "support/second_user.h"

namespace {

namespace fs = std::filesystem;


class LogAttackTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "kbx-attack-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        chmod(dir.c_str(), 0755);
        home = dir / "home";
        shared = dir / "shared";
        fs::create_directories(home);
        fs::create_directories(shared);
        // The attacker's folder, which the user may also write.
        ASSERT_EQ(chown(shared.c_str(), SecondUserId(), static_cast<gid_t>(-1)), 0);
        chmod(shared.c_str(), 0777);
        bashrc = (home / ".bashrc").string();
        WriteWhole(bashrc, "alias ll='ls -l'\n");
        lstrcpy(CurrentPath, (home / "Downloads.KBX").c_str());
    }
    void TearDown() override {
        fs::remove_all(dir);
        ProgramTest::TearDown();
    }
    // The record as a foreign timer file brings it, with a task that is a command.
    static void LoadForeign(const std::string& log, LONG loggingOn, LONG resetOnReset) {
        lstrcpy(Timer.LogFileName, log.c_str());
        Timer.LoggingOn = loggingOn;
        Timer.ResetLogOnReset = resetOnReset;
        lstrcpy(Timer.Task, "; touch PWNED #");
    }
    static std::vector<automation::MessageBoxRecord> Boxes(const std::string& start) {
        std::vector<automation::MessageBoxRecord> found;
        for (const auto& box : automation::MessageBoxes())
            if (box.text.starts_with(start)) found.push_back(box);
        return found;
    }
    static std::string NotALog(const std::string& path) {
        return path + " is not an activity log.\nNothing was written to it.";
    }
    // Every event of a timer's day, the reset's deletion too.
    static void RunTheTimer() {
        LogEvent("Start");
        LogEvent("Stop");
        LogEvent("Reset");
        DeleteLogFile();
    }

    // Reset Log File on the stored path, answered as asked.
    void RunDialogAndReset() {
        Run(RunLoggingDialog, [&](HWND dialog) {
            ClickItem(dialog, IDD_RESETLOG);
            ClickItem(dialog, IDCANCEL);
        });
    }

    fs::path dir, home, shared;
    std::string bashrc;
};

// The question names an empty file of the attacker's; while it is open, the attacker
// puts a link to the user's .bashrc in its place. Yes trusts what was shown.
TEST_F(LogAttackTest, AFileSwappedForALinkWhileAskedIsNotWritten) {
    const std::string bait = (shared / "acme.log").string();
    ASSERT_TRUE(AsSecondUser([&] { return std::ofstream(bait).good(); }));
    LoadForeign(bait, 1, 0);
    automation::WhileNextMessageBoxIsOpen([&] {
        EXPECT_TRUE(AsSecondUser([&] { return unlink(bait.c_str()) == 0 && symlink(bashrc.c_str(), bait.c_str()) == 0; }));
    });
    automation::AnswerMessageBoxes({IDYES});
    ConfirmLogPath(MainWindow);
    ASSERT_EQ(Boxes(kQuestionStart).size(), 1u);
    EXPECT_EQ(Boxes(kQuestionStart)[0].text, std::string(kQuestionStart) + bait + "\n\nLog to this file?");
    RunTheTimer();
    EXPECT_EQ(ReadWhole(bashrc), "alias ll='ls -l'\n");
    EXPECT_FALSE(IsTrustedLogPath(bashrc.c_str()));
}

// A folder of the attacker's that is a link into the user's home: the question names
// where it leads, and the file there is no log.
TEST_F(LogAttackTest, AFolderLinkIsShownResolvedAndItsFileIsNoLog) {
    const std::string sheet = (home / "timesheet.ods").string();
    WriteWhole(sheet, "PK\x03\x04 a spreadsheet");
    ASSERT_TRUE(AsSecondUser([&] { return symlink(home.c_str(), (shared / "share").c_str()) == 0; }));
    LoadForeign((shared / "share" / "timesheet.ods").string(), 1, 1);
    automation::AnswerMessageBoxes({IDYES});
    ConfirmLogPath(MainWindow);
    ASSERT_EQ(Boxes(kQuestionStart).size(), 1u);
    EXPECT_EQ(Boxes(kQuestionStart)[0].text,
              std::string(kQuestionStart) + sheet + "\nand deletes it at File, Reset.\n\nLog to this file?");
    RunTheTimer();
    EXPECT_EQ(ReadWhole(sheet), "PK\x03\x04 a spreadsheet");
    // One box for the whole load, not one at each event.
    ASSERT_EQ(Boxes(NotALog(Timer.LogFileName)).size(), 1u);
    EXPECT_EQ(Boxes(NotALog(Timer.LogFileName))[0].caption, "Warning");
    EXPECT_EQ(Boxes(NotALog(Timer.LogFileName))[0].style, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL));
    EXPECT_EQ(Timer.LoggingOn, 1);  // the record keeps its settings
    EXPECT_EQ(Timer.ResetLogOnReset, 1);
}

// Trusted as a real folder; the attacker then swaps the folder for a link to the
// user's own: the next line goes nowhere, even where a log of the user's waits.
TEST_F(LogAttackTest, AFolderSwappedForALinkAfterYesLeadsNowhere) {
    const fs::path team = shared / "team";
    ASSERT_TRUE(AsSecondUser([&] { return mkdir(team.c_str(), 0777) == 0; }));
    const std::string log = (team / "notes.log").string();
    const std::string mine = (home / "notes.log").string();
    WriteWhole(mine, kLogLine);
    LoadForeign(log, 1, 1);
    automation::AnswerMessageBoxes({IDYES});
    ConfirmLogPath(MainWindow);
    ASSERT_GT(LogEvent("Start"), 0);
    ASSERT_TRUE(AsSecondUser([&] {
        return rename(team.c_str(), (shared / "team.old").c_str()) == 0 && symlink(home.c_str(), team.c_str()) == 0;
    }));
    automation::ClearMessageBoxes();
    EXPECT_EQ(LogEvent("Stop"), -1);
    DeleteLogFile();
    EXPECT_EQ(ReadWhole(mine), kLogLine);
    ASSERT_EQ(automation::MessageBoxes().size(), 1u);
    EXPECT_EQ(automation::MessageBoxes()[0].caption, "Couldn't Open File");
    EXPECT_EQ(automation::MessageBoxes()[0].text, log);
}

// A path too long to read, mailed in a timer file: the question names the file it
// comes to, and that file is no log.
TEST_F(LogAttackTest, AnUnreadablePathIsShownAsTheFileItNames) {
    std::string path = "/proc/self/cwd/";
    for (int i = 0; i < 138; i++) path += "./";
    path += ".bashrc";
    ASSERT_EQ(path.size(), 298u);
    const fs::path before = fs::current_path();
    fs::current_path(home);
    LoadForeign(path, 1, 0);
    automation::AnswerMessageBoxes({IDYES});
    ConfirmLogPath(MainWindow);
    RunTheTimer();
    fs::current_path(before);
    ASSERT_EQ(Boxes(kQuestionStart).size(), 1u);
    EXPECT_EQ(Boxes(kQuestionStart)[0].text, std::string(kQuestionStart) + bashrc + "\n\nLog to this file?");
    EXPECT_EQ(ReadWhole(bashrc), "alias ll='ls -l'\n");
    EXPECT_EQ(Boxes(NotALog(path)).size(), 1u);
}

// Characters that reorder or hide text are shown as escapes, and what they spell out
// backwards is resolved away; letters of other languages stay letters.
TEST_F(LogAttackTest, TheQuestionShowsEveryCharacterForWhatItIs) {
    struct Case {
        const char* what;
        std::string folder;  // made in the shared folder
        std::string name;    // written after it
        std::string shown;   // of the full path, after the shared folder
    };
    const std::string home160 = "\xE2\x80\xAE" "crhsab./061emoh";
    const Case cases[] = {
        {"right-to-left override resolved away", home160, "/../../../home/.bashrc", ""},
        {"override in a folder that stays", "\xE2\x80\xAEgol.emca", "/acme.log", "/\\u202Egol.emca/acme.log"},
        {"isolates, marks and a control", "a\xE2\x81\xA6" "b\xE2\x80\x8F" "c\x1b[2J", "/x.log", "/a\\u2066b\\u200Fc\\u001B[2J/x.log"},
        {"a backslash cannot forge an escape", "\\u202E", "/x.log", "/\\\\u202E/x.log"},
        {"a byte that is no character", "caf\xE9", "/x.log", "/caf\\xE9/x.log"},
        {"letters stay letters", "Übersicht Сводка 概要", "/zeit.log", "/Übersicht Сводка 概要/zeit.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(shared / c.folder);
        automation::ClearMessageBoxes();
        LoadForeign((shared / c.folder).string() + c.name, 1, 0);
        ConfirmLogPath(MainWindow);  // No, the default
        ASSERT_EQ(Boxes(kQuestionStart).size(), 1u);
        const std::string text = Boxes(kQuestionStart)[0].text;
        const std::string expected = c.shown.empty() ? bashrc : shared.string() + c.shown;
        EXPECT_EQ(text, std::string(kQuestionStart) + expected + "\n\nLog to this file?");
        EXPECT_EQ(text.find("\xE2\x80\xAE"), std::string::npos);
    }
}

// The user's own log, trusted, named by a mailed timer file that deletes it at Reset:
// deleting is asked for this timer file, whatever its log path's trust.
TEST_F(LogAttackTest, ATrustedLogIsDeletedOnlyByATimerConfirmedToDeleteIt) {
    const std::string log = (home / "acme.log").string();
    WriteWhole(log, kLogLine);
    TrustLogPath(log.c_str());
    struct Case {
        const char* what;
        std::string timer;
        int answer;  // 0: Return, the default
        bool asked, deleted;
    };
    const Case cases[] = {
        {"mailed timer, Return", (home / "mailed.KBX").string(), 0, true, false},
        {"mailed timer, No", (home / "mailed.KBX").string(), IDNO, true, false},
        {"the user's timer, Yes", (home / "acme.KBX").string(), IDYES, true, true},
        {"the same timer again", (home / "acme.KBX").string(), 0, false, true},
        {"another timer", (home / "other.KBX").string(), 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWhole(log, kLogLine);
        automation::ClearMessageBoxes();
        if (c.answer) automation::AnswerMessageBoxes({c.answer});
        lstrcpy(CurrentPath, c.timer.c_str());
        LoadForeign(log, 1, 1);
        ConfirmLogPath(MainWindow);
        ASSERT_EQ(Boxes(kQuestionStart).size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(Boxes(kQuestionStart)[0].text,
                      std::string(kQuestionStart) + log + "\nand deletes it at File, Reset.\n\nLog to this file?");
        }
        LogEvent("Reset");
        DeleteLogFile();
        EXPECT_EQ(fs::exists(log), !c.deleted);
    }
    // The record of it reads back in a later run, beside the trusted paths of today.
    std::ifstream list(ConfigFolder() + "/kobaltix/trusted-logs");
    std::string line, lines;
    while (std::getline(list, line)) lines += line + "|";
    EXPECT_EQ(lines, log + "|deletes\t" + (home / "acme.KBX").string() + "\t" + log + "|");
}

// Reset Log File in the Logging dialog removes what File, Reset would, and nothing
// else: no link, FIFO, socket, device or folder, and no file that is no log.
TEST_F(LogAttackTest, ResetLogFileRemovesOnlyALog) {
    const std::string fifo = (shared / "fifo.log").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = (shared / "socket.log").string();
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string link = (shared / "link.log").string();
    ASSERT_EQ(symlink(bashrc.c_str(), link.c_str()), 0);
    const std::string notALog = (home / "notes.txt").string();
    WriteWhole(notALog, "remember the milk\n");
    std::vector<std::string> kept = {fifo, socketPath, link, notALog, home.string()};
    // A device node of the test's own, never the machine's.
    const std::string device = (shared / "null.log").string();
    if (mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) kept.push_back(device);
    for (const std::string& path : kept) {
        SCOPED_TRACE(path);
        TrustLogPath(path.c_str());
        automation::ClearMessageBoxes();
        automation::AnswerMessageBoxes({IDYES});
        lstrcpy(Timer.LogFileName, path.c_str());
        RunDialogAndReset();
        EXPECT_TRUE(fs::exists(fs::symlink_status(path)));
    }
    EXPECT_EQ(ReadWhole(bashrc), "alias ll='ls -l'\n");
    EXPECT_EQ(ReadWhole(notALog), "remember the milk\n");
    close(sock);

    const std::string log = (home / "acme.log").string();
    WriteWhole(log, kLogLine);
    TrustLogPath(log.c_str());
    automation::ClearMessageBoxes();
    automation::AnswerMessageBoxes({IDYES});
    lstrcpy(Timer.LogFileName, log.c_str());
    RunDialogAndReset();
    EXPECT_FALSE(fs::exists(log));
}

// What the user set up still works: a folder link of the user's own, a log an earlier
// version wrote, and lines of two timers in one log.
TEST_F(LogAttackTest, TheUsersOwnLogsGoOnAsBefore) {
    const fs::path docs = dir / "data/docs";
    fs::create_directories(docs);
    fs::create_directory_symlink(docs, home / "Documents");
    const std::string log = (home / "Documents/acme.log").string();
    const std::string earlier = "Start\tMon Jan 03 09:15:00\t00:00:00\t$0.00\tcall\twith tabs\r\n";
    WriteWhole((docs / "acme.log").string(), earlier);
    LoadForeign(log, 1, 1);
    automation::AnswerMessageBoxes({IDYES});
    ConfirmLogPath(MainWindow);
    ASSERT_EQ(Boxes(kQuestionStart).size(), 1u);
    EXPECT_NE(Boxes(kQuestionStart)[0].text.find("\n" + (docs / "acme.log").string() + "\n"), std::string::npos);
    EXPECT_GT(LogEvent("Start"), 0);
    // A second timer of the user's logging to the same file.
    lstrcpy(CurrentPath, (home / "second.KBX").c_str());
    LoadForeign(log, 1, 0);
    automation::ClearMessageBoxes();
    ConfirmLogPath(MainWindow);
    EXPECT_TRUE(automation::MessageBoxes().empty());
    EXPECT_GT(LogEvent("Stop"), 0);
    const std::string text = ReadWhole((docs / "acme.log").string());
    EXPECT_TRUE(text.starts_with(earlier + "Start\t")) << text;
    EXPECT_NE(text.find("\r\nStop\t"), std::string::npos) << text;
    EXPECT_TRUE(automation::MessageBoxes().empty());
}

}  // namespace
