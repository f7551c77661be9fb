/*
 * Drives the logging dialog through its controls and checks what it leaves in the global Timer
 * record, on disk and in the message boxes, file choosers and started programs that the automation
 * layer records. A test fills the record or queues answers first, then passes Run a function that
 * clicks inside the open dialog and closes it with OK or Cancel. Answers must be queued before the
 * click that needs them, because the chooser or question opens during that click. The automation
 * records pile up within a test, so loops that count them clear them on each pass.
 */
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "log/log.h"
#include "log_texts.h"
#include "support/program_fixture.h"
#include "support/wait.h"

namespace {

class LoggingDialogTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // The process id keeps test programs running at the same time out of each other's folders.
        // The name is the same for each test in one process, so whatever is left there is removed
        // before the folder is made.
        dir = std::filesystem::temp_directory_path() / ("kbx-logging-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        ProgramTest::TearDown();
    }
    // A log of the user's, as the timer wrote it.
    std::string MakeFile(const std::string& name) const {
        std::string p = (dir / name).string();
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement.
        std::ofstream(p) << kLogLine;
        // The caller puts this path into the dialog as text and not through the chooser, so trust
        // has to be given here directly.
        TrustLogPath(p.c_str());
        return p;
    }
    // A path of exactly the longest length the dialog stores.
    std::string LongestPath() const {
        // Joining an empty name leaves a separator at the end, so the file name can be appended as
        // it is.
        std::string p = (dir / "").string();
        // One byte is left for the terminating zero and four for ".log". With a 30-character
        // folder prefix, the name gets LOG_PATH_SIZE - 35 letters, and 30 + (LOG_PATH_SIZE - 35) +
        // 4 is LOG_PATH_SIZE - 1. The prefix must not exceed LOG_PATH_SIZE - 5, or the unsigned
        // subtraction wraps round.
        p += std::string(LOG_PATH_SIZE - 1 - p.size() - 4, 'n') + ".log";
        return p;
    }

    std::filesystem::path dir;
};

TEST_F(LoggingDialogTest, OpensWithTheRecordsSettings) {
    struct Case {
        LONG loggingOn, resetOnReset;
        UINT loggingShown, resetShown;
    };
    // Any nonzero setting must show as a checked box, which reads as 1. The low 16 bits of 0x10000
    // are all zero, so a value cut to 16 bits on its way to the box would show as unchecked.
    const Case cases[] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}, {0x10000, 5, 1, 1}};
    lstrcpy(Timer.LogFileName, "/tmp/job.log");
    for (const Case& c : cases) {
        Timer.LoggingOn = c.loggingOn;
        Timer.ResetLogOnReset = c.resetOnReset;
        // 9 is no expected state, so a value that was never read from the dialog fails the checks.
        UINT logging = 9, reset = 9;
        std::string shown;
        Run(RunLoggingDialog, [&](HWND dialog) {
            logging = IsDlgButtonChecked(dialog, IDD_LOGGINGON);
            reset = IsDlgButtonChecked(dialog, IDD_RESETONRESET);
            shown = ItemText(dialog, IDD_LOGPATH);
            ClickItem(dialog, IDCANCEL);
        });
        EXPECT_EQ(logging, c.loggingShown);
        EXPECT_EQ(reset, c.resetShown);
        EXPECT_EQ(shown, "/tmp/job.log");
    }
}

TEST_F(LoggingDialogTest, OkStoresTheBoxesAndTheShownPath) {
    struct Case {
        bool clickLogging, clickReset;
        LONG loggingOn, resetOnReset;
    };
    // The two mixed cases tell the boxes apart: if they were stored in each other's fields, {true,
    // false} would give 0, 1 and not 1, 0.
    const Case cases[] = {{false, false, 0, 0}, {true, false, 1, 0}, {false, true, 0, 1}, {true, true, 1, 1}};
    for (const Case& c : cases) {
        // OK in the previous pass wrote to the record. A click toggles a box, so both must start
        // at 0 for a click to mean checked.
        Timer.LoggingOn = 0;
        Timer.ResetLogOnReset = 0;
        lstrcpy(Timer.LogFileName, "/tmp/old.log");
        automation::AnswerFileDialogs({(dir / "new.log").string()});
        int result = Run(RunLoggingDialog, [&](HWND dialog) {
            ClickItem(dialog, IDD_SETLOGFILE);
            if (c.clickLogging) ClickItem(dialog, IDD_LOGGINGON);
            if (c.clickReset) ClickItem(dialog, IDD_RESETONRESET);
            ClickItem(dialog, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(Timer.LoggingOn, c.loggingOn);
        EXPECT_EQ(Timer.ResetLogOnReset, c.resetOnReset);
        EXPECT_EQ(std::string(Timer.LogFileName), (dir / "new.log").string());
    }
}

TEST_F(LoggingDialogTest, TheChooserAsksForALogFile) {
    automation::AnswerFileDialogs({std::nullopt});
    std::string shown;
    Run(RunLoggingDialog, [&](HWND dialog) {
        // The path goes into the control and not into the record, which shows that the chooser
        // starts from the text on screen.
        SetDlgItemText(dialog, IDD_LOGPATH, "/tmp/shown.log");
        ClickItem(dialog, IDD_SETLOGFILE);
        shown = ItemText(dialog, IDD_LOGPATH);
        ClickItem(dialog, IDCANCEL);
    });
    // This has to stop the test on failure, since the next line indexes the first record.
    ASSERT_EQ(automation::FileDialogs().size(), 1u);
    const automation::FileDialogRecord& chooser = automation::FileDialogs()[0];
    EXPECT_EQ(chooser.title, "Set Log File");
    EXPECT_EQ(chooser.initialFile, "/tmp/shown.log") << "it starts at the log shown";
    EXPECT_EQ(chooser.folder, "/tmp");
    EXPECT_EQ(chooser.filters, (std::vector<std::string>{"LOG Files (*.LOG)", "*.LOG", "All Files (*.*)", "*.*"}));
    EXPECT_EQ(chooser.filterIndex, 0u);
    EXPECT_EQ(chooser.flags, 0u);
    EXPECT_EQ(chooser.defaultExtension, "LOG");
    EXPECT_EQ(shown, "/tmp/shown.log");  // a cancelled chooser leaves the shown path
}

// With no log yet, the chooser opens where the timer file is, not wherever the
// program was started.
TEST_F(LoggingDialogTest, WithoutALogTheChooserOpensInTheTimerFilesFolder) {
    lstrcpy(CurrentPath, (dir / "job.KBX").string().c_str());
    automation::AnswerFileDialogs({std::nullopt});
    Run(RunLoggingDialog, [&](HWND dialog) {
        ClickItem(dialog, IDD_SETLOGFILE);
        ClickItem(dialog, IDCANCEL);
    });
    ASSERT_EQ(automation::FileDialogs().size(), 1u);
    EXPECT_EQ(automation::FileDialogs()[0].initialFile, "");
    EXPECT_EQ(automation::FileDialogs()[0].folder, dir.string());
}

TEST_F(LoggingDialogTest, CancelLeavesTheRecordAfterAChoice) {
    lstrcpy(Timer.LogFileName, "/tmp/old.log");
    automation::AnswerFileDialogs({(dir / "new.log").string()});
    int result = Run(RunLoggingDialog, [&](HWND dialog) {
        // Both a new path and a checked box are pending when Cancel is clicked, so there is
        // something to discard. LoggingOn is not set in this test; the 0 expected below is the
        // value the fixture starts with.
        ClickItem(dialog, IDD_SETLOGFILE);
        ClickItem(dialog, IDD_LOGGINGON);
        ClickItem(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_STREQ(Timer.LogFileName, "/tmp/old.log");
    EXPECT_EQ(Timer.LoggingOn, 0);
}

TEST_F(LoggingDialogTest, TheLongestPathIsChosenAndStoredWhole) {
    const std::string path = LongestPath();
    automation::AnswerFileDialogs({path});
    Run(RunLoggingDialog, [&](HWND dialog) {
        ClickItem(dialog, IDD_SETLOGFILE);
        ClickItem(dialog, IDOK);
    });
    // The path passes through the chooser, the control and the record. A buffer one byte short in
    // any of them would lose the final "g".
    EXPECT_EQ(std::string(Timer.LogFileName), path);
}

// The path reaches the viewer as one argument and nothing in it is run.
TEST_F(LoggingDialogTest, ViewHandsTheViewerExactlyTheShownPath) {
    const std::string marker = (dir / "ran").string();
    // The first path holds spaces, a semicolon and two forms of command substitution that would
    // create the marker, the second both kinds of quotes and other shell operators, and the third
    // tests the length.
    const std::string paths[] = {
        dir.string() + "/my log; $(touch " + marker + ") `touch " + marker + "`.log",
        (dir / "it's \"quoted\" & | > x.log").string(),
        LongestPath(),
    };
    // The viewer notes each path it was handed; once all have come, a shell that ran
    // something in them would have run it too.
    const std::string viewer = (dir / "viewer").string(), viewed = (dir / "viewed").string();
    // Each run appends its argument count and first argument as one line. A path handed over whole
    // gives "1:" and the path, while one split at its spaces would give a higher count.
    std::ofstream(viewer) << "#!/bin/sh\nprintf '%s\\n' \"$#:$1\" >> '" << viewed << "'\n";
    // A script needs the execute bit to be started as a program.
    std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
    setenv("KBX_EDITOR", viewer.c_str(), 1);
    for (const std::string& path : paths) {
        automation::ClearStartedPrograms();
        Run(RunLoggingDialog, [&](HWND dialog) {
            SetDlgItemText(dialog, IDD_LOGPATH, path.c_str());
            ClickItem(dialog, IDD_VIEWLOG);
            ClickItem(dialog, IDCANCEL);
        });
        ASSERT_EQ(automation::StartedPrograms().size(), 1u) << path;
        const std::vector<std::string>& argv = automation::StartedPrograms()[0];
        ASSERT_EQ(argv.size(), 2u) << path;
        EXPECT_EQ(argv[1], path);
    }
    std::vector<std::string> lines;
    // The viewers are separate processes that may finish after the dialog has closed, so the file
    // is polled. Each poll reads it from the start, hence the clear. Waiting for at least the
    // expected number lets a surplus line through to the comparison below, where it fails.
    ASSERT_TRUE(WaitUntil([&] {
        lines.clear();
        std::ifstream in(viewed);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines.size() >= std::size(paths);
    }));
    std::vector<std::string> expected;
    for (const std::string& path : paths) expected.push_back("1:" + path);
    // Viewers started one after another may write in another order.
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(LoggingDialogTest, AViewerThatCannotStartIsReported) {
    setenv("KBX_EDITOR", "kbx-no-such-editor", 1);
    // The handle is kept only to compare it with the box's owner; the dialog is gone by then.
    HWND shownIn = NULL;
    Run(RunLoggingDialog, [&](HWND dialog) {
        shownIn = dialog;
        SetDlgItemText(dialog, IDD_LOGPATH, "/tmp/job.log");
        ClickItem(dialog, IDD_VIEWLOG);
        ClickItem(dialog, IDCANCEL);
    });
    ASSERT_EQ(automation::MessageBoxes().size(), 1u);
    const automation::MessageBoxRecord& box = automation::MessageBoxes()[0];
    EXPECT_EQ(box.owner, shownIn);
    EXPECT_EQ(box.text, "Error Viewing Log File");
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.style, static_cast<UINT>(MB_OK | MB_TASKMODAL));
    EXPECT_TRUE(automation::StartedPrograms().empty());
}

TEST_F(LoggingDialogTest, ResetLogFileRemovesTheShownFileOnlyOnYes) {
    struct Case {
        int answer;
        bool remains;
    };
    const Case cases[] = {{IDYES, false}, {IDNO, true}, {IDCANCEL, true}};
    for (const Case& c : cases) {
        // A Yes in an earlier pass deleted the file, so each pass makes its own.
        const std::string path = MakeFile("timer.log");
        automation::ClearMessageBoxes();
        automation::AnswerMessageBoxes({c.answer});
        HWND shownIn = NULL;
        Run(RunLoggingDialog, [&](HWND dialog) {
            shownIn = dialog;
            SetDlgItemText(dialog, IDD_LOGPATH, path.c_str());
            // The removal happens at this click and not at OK: the dialog is cancelled next, and
            // after a Yes the file is gone all the same.
            ClickItem(dialog, IDD_RESETLOG);
            ClickItem(dialog, IDCANCEL);
        });
        EXPECT_EQ(std::filesystem::exists(path), c.remains) << c.answer;
        ASSERT_EQ(automation::MessageBoxes().size(), 1u);
        const automation::MessageBoxRecord& box = automation::MessageBoxes()[0];
        EXPECT_EQ(box.owner, shownIn);
        EXPECT_EQ(box.text, "Remove Logging File?");
        EXPECT_EQ(box.caption, "Warning");
        EXPECT_EQ(box.style, static_cast<UINT>(MB_YESNOCANCEL | MB_TASKMODAL));
    }
}

// A path cut to a shorter buffer could name another file; the whole one is removed.
TEST_F(LoggingDialogTest, ResetLogFileActsOnTheWholePath) {
    const std::string path = LongestPath();
    std::ofstream(path) << kLogLine;
    TrustLogPath(path.c_str());
    // 79 characters and a terminating zero fill an 80-byte buffer, so this is the file a path cut
    // to that size would name.
    const std::string cut = path.substr(0, 79);
    std::ofstream(cut) << "another file\r\n";
    automation::AnswerMessageBoxes({IDYES});
    Run(RunLoggingDialog, [&](HWND dialog) {
        SetDlgItemText(dialog, IDD_LOGPATH, path.c_str());
        ClickItem(dialog, IDD_RESETLOG);
        ClickItem(dialog, IDCANCEL);
    });
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::exists(cut));
}

// Only a timer file written elsewhere holds a log path longer than the dialog stores.
TEST_F(LoggingDialogTest, APathLongerThanTheDialogStoresIsNotActedOn) {
    const std::string longest = LongestPath();
    // Trading ".log" for "more.log" adds four characters, which makes LOG_PATH_SIZE + 3. Cut to
    // LOG_PATH_SIZE - 1, the path ends in "more", and a file of that name is made below to show
    // that the cut path is not acted on either.
    const std::string path = longest.substr(0, longest.size() - 4) + "more.log";
    std::ofstream(path) << "line\r\n";
    const std::string cut = path.substr(0, LOG_PATH_SIZE - 1);
    std::ofstream(cut) << "another file\r\n";
    lstrcpy(Timer.LogFileName, path.c_str());
    // This program could be started, so the empty list of started programs below comes from the
    // path and not from the viewer.
    setenv("KBX_EDITOR", "true", 1);
    // Answers are used in order: OK for the viewer's error, then Yes for the removal. Even the Yes
    // must delete neither file.
    automation::AnswerMessageBoxes({IDOK, IDYES});
    Run(RunLoggingDialog, [&](HWND dialog) {
        ClickItem(dialog, IDD_VIEWLOG);
        ClickItem(dialog, IDD_RESETLOG);
        ClickItem(dialog, IDCANCEL);
    });
    EXPECT_TRUE(automation::StartedPrograms().empty());
    ASSERT_EQ(automation::MessageBoxes().size(), 2u);
    EXPECT_EQ(automation::MessageBoxes()[0].text, "Error Viewing Log File");
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::exists(cut));
}

// A stored path longer than the dialog takes stays whole through OK, unless another
// is chosen in its place.
TEST_F(LoggingDialogTest, OkKeepsAStoredPathTooLongToStore) {
    const std::string longest = LongestPath();
    // The length is LOG_PATH_SIZE + 119: the longest path without its ".log", then 120 letters and
    // ".log" again.
    const std::string stored = longest.substr(0, longest.size() - 4) + std::string(120, 'm') + ".log";
    // lstrcpy checks no bounds, so the path and its terminating zero must fit the record's field
    // before it is copied there.
    ASSERT_LT(stored.size(), sizeof Timer.LogFileName);
    const std::string chosen = (dir / "chosen.log").string();
    struct Case {
        const char* what;
        bool choose;
        std::string kept;
    };
    const Case cases[] = {{"untouched", false, stored}, {"replaced by a choice", true, chosen}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lstrcpy(Timer.LogFileName, stored.c_str());
        Timer.LoggingOn = 0;
        if (c.choose) automation::AnswerFileDialogs({chosen});
        Run(RunLoggingDialog, [&](HWND dialog) {
            if (c.choose) ClickItem(dialog, IDD_SETLOGFILE);
            // The changed box shows that OK did store the dialog's settings, and that only the
            // path was held back.
            ClickItem(dialog, IDD_LOGGINGON);
            ClickItem(dialog, IDOK);
        });
        EXPECT_EQ(std::string(Timer.LogFileName), c.kept);
        EXPECT_EQ(Timer.LoggingOn, 1);
    }
}

TEST_F(LoggingDialogTest, RemovingAMissingFileSaysNothingMore) {
    automation::AnswerMessageBoxes({IDYES});
    Run(RunLoggingDialog, [&](HWND dialog) {
        SetDlgItemText(dialog, IDD_LOGPATH, (dir / "absent.log").string().c_str());
        ClickItem(dialog, IDD_RESETLOG);
        ClickItem(dialog, IDCANCEL);
    });
    // The one box is the question itself; a failed removal adds no error box.
    EXPECT_EQ(automation::MessageBoxes().size(), 1u);
}

}  // namespace
