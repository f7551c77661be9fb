// The timer commands: Start, Stop, the toggle and copy keys, Reset, Always On Top, the
// settings dialogs' after-steps, Calc! and Help.
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "log/log.h"
#include "support/app_fixture.h"

namespace {

// Drives the timer program through its commands, keys and dialogs and checks what comes out. A
// test opens the program with Start or StartNamed, queues the answers to coming message boxes and
// file dialogs, issues a command, and then reads the result from the live Timer and Modified, from
// the record saved in the file, or from what automation recorded. Answers and dialog hooks have to
// be in place before the command that needs them. Time moves through AdvanceClock, so elapsed
// times and costs are exact.
class Commands : public TimerApp {
protected:
    // A named timer whose file does not exist yet.
    void StartNamed() {
        // Yes accepts the question asked about a file that does not exist. The name is given
        // without its extension, and the program adds .KBX.
        automation::AnswerMessageBoxes({IDYES});
        Start(Path("job"));
        file = Path("job.KBX");
        // Forgets the start-up question, so a test that counts message boxes sees its own alone.
        automation::ClearMessageBoxes();
    }
    std::string file;
};

TEST_F(Commands, StartSavesTheRunningTimerAndArmsTheTick) {
    StartNamed();
    Command(IDC_START);
    TimerRecord saved = RecordIn(file);
    EXPECT_EQ(ReadBytes(file).size(), 656u);
    EXPECT_EQ(saved.Running, 1);
    EXPECT_EQ(saved.StartTime, kClock);
    // The clock stands at a whole second: the next one is an interval away.
    EXPECT_EQ(ArmedTickInterval(), 1000u + TICK_LATENESS);
    EXPECT_FALSE(IsWindowEnabled(StartButton));
    EXPECT_TRUE(IsWindowEnabled(StopButton));
    // Still marked as modified, although the Start has just written the file.
    EXPECT_EQ(Modified, 1);
}

TEST_F(Commands, StopFoldsTheIntervalIntoElapsedAndSaves) {
    StartNamed();
    Command(IDC_START);
    automation::AdvanceClock(90);
    Command(IDC_STOP);
    TimerRecord saved = RecordIn(file);
    EXPECT_EQ(saved.Running, 0);
    // The file holds the 90 seconds between Start and Stop as a finished total, and no tick was
    // needed to gather them.
    EXPECT_EQ(saved.Elapsed, 90);
    EXPECT_EQ(ArmedTickInterval(), 0u);
    EXPECT_TRUE(IsWindowEnabled(StartButton));
    EXPECT_FALSE(IsWindowEnabled(StopButton));
}

// The window shows what Stop saved, not the figures of the last tick.
TEST_F(Commands, StopRepaintsTheFiguresItSaved) {
    StartNamed();
    Timer.HourlyRate = 100.0;
    Command(IDC_START);
    automation::AdvanceClock(3725);
    // Cleared after the clock has moved, so the paint found below can come only from the Stop.
    automation::ClearPaints();
    Command(IDC_STOP);
    ASSERT_NE(LastPaint(), nullptr);
    std::vector<std::string> drawn;
    for (const auto& text : LastPaint()->texts) drawn.push_back(text.text);
    // 3725 seconds are 1:02:05. At 100.00 an hour they cost 103.472..., shown rounded up to
    // 103.48. Nothing was added in, so the total repeats the cost.
    EXPECT_EQ(drawn, (std::vector<std::string>{"01:02:05", "$103.48", "+$  0.00", "$103.48", ""}));
}

TEST_F(Commands, AltTStartsAndStopsThroughTheAcceleratorTable) {
    StartNamed();
    automation::PressKey(MainWindow, 'T', automation::kAlt);
    // The key takes effect when the message loop runs and translates it into a command. The same
    // key stops the timer the second time.
    Pump();
    EXPECT_EQ(RecordIn(file).Running, 1);
    automation::AdvanceClock(5);
    automation::PressKey(MainWindow, 'T', automation::kAlt);
    Pump();
    EXPECT_EQ(RecordIn(file).Running, 0);
    EXPECT_EQ(RecordIn(file).Elapsed, 5);
}

TEST_F(Commands, CopyKeysCopyWithoutMarkingTheTimer) {
    struct Key {
        const char* name;
        void (*press)();
        double addIn;
        const char* copied;
    };
    // The amounts differ from row to row, so a key that copied nothing would leave the previous
    // text on the clipboard and fail. The text is padded to six characters and grows beyond that
    // when needed, as 1234.50 does.
    const Key keys[] = {
        {"Ctrl+C", [] { automation::PressKey(MainWindow, 'C', automation::kControl); }, 2.5, "  2.50"},
        {"Alt+C", [] { automation::TypeChar(MainWindow, 'c', automation::kAlt); }, 13.25, " 13.25"},
        {"Ctrl+Insert", [] { automation::PressKey(MainWindow, VK_INSERT, automation::kControl); }, 1234.5, "1234.50"},
    };
    Start("");
    for (const Key& key : keys) {
        SCOPED_TRACE(key.name);
        Timer.AddIn = key.addIn;
        key.press();
        Pump();
        EXPECT_EQ(automation::ClipboardData("text/plain").value_or(""), key.copied);
    }
    EXPECT_EQ(Modified, 0);
}

// Save As opens only after the Start, and whatever sent it, has finished.
TEST_F(Commands, UntitledStartAsksForANameAfterTheStart) {
    Start("");
    // Sent without pumping the queue, which makes the moment between the Start and its Save As
    // dialog visible: the timer runs and no dialog has opened.
    SendMessage(MainWindow, WM_COMMAND, IDC_START, 0);
    EXPECT_TRUE(automation::FileDialogs().empty());
    EXPECT_TRUE(IsRunning());
    Pump();
    ASSERT_EQ(automation::FileDialogs().size(), 1u);
    const auto& dialog = automation::FileDialogs()[0];
    EXPECT_EQ(dialog.title, "Save As");
    EXPECT_EQ(dialog.filters, (std::vector<std::string>{"KBX Files (*.KBX)", "*.KBX", "All Files (*.*)", "*.*"}));
    EXPECT_EQ(dialog.filterIndex, 1u);
    EXPECT_EQ(dialog.flags, static_cast<DWORD>(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE));
    EXPECT_EQ(dialog.defaultExtension, "KBX");
    // Cancelled: still untitled and running; the next stop asks again.
    EXPECT_EQ(CurrentPath[0], '\0');
    EXPECT_TRUE(IsRunning());
    // The first dialog had no answer queued and so was cancelled. This one names the file, and the
    // count of two below includes both dialogs.
    automation::AnswerFileDialogs({Path("named.KBX")});
    Command(IDC_STOP);
    EXPECT_EQ(automation::FileDialogs().size(), 2u);
    EXPECT_EQ(RecordIn(Path("named.KBX")).Running, 0);
}

TEST_F(Commands, ResetAsksWithTheTitle) {
    struct Case {
        const char* title;
        const char* question;
    };
    const std::string longTitle(79, 'w');
    // Kept in a variable of its own because the table stores bare pointers, which must stay valid
    // through the loop. Six characters, 79 and the question mark make 86, so a question cut short
    // would be noticed.
    const std::string longQuestion = "Reset " + longTitle + "?";
    const Case cases[] = {{"Design", "Reset Design?"}, {"", "Reset ?"}, {longTitle.c_str(), longQuestion.c_str()}};
    Start("");
    Timer.Elapsed = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        std::strcpy(Timer.Title, c.title);
        // Cleared in each round, so the count of one and the index 0 below refer to this title's
        // question.
        automation::ClearMessageBoxes();
        automation::AnswerMessageBoxes({IDCANCEL});
        Command(IDM_RESET);
        ASSERT_EQ(automation::MessageBoxes().size(), 1u);
        EXPECT_EQ(automation::MessageBoxes()[0].text, c.question);
        EXPECT_EQ(automation::MessageBoxes()[0].caption, "");
        EXPECT_EQ(automation::MessageBoxes()[0].style, static_cast<UINT>(MB_OKCANCEL));
    }
    // Cancel changes nothing, Modified included.
    EXPECT_EQ(Timer.Elapsed, 50);
    EXPECT_EQ(Modified, 0);
}

// The stop is saved; the cleared counters reach the file only at the next save.
TEST_F(Commands, ResetOfARunningTimerStopsSavesAndClears) {
    StartNamed();
    // Start charges this initial value to AddIn, which is how the saved record comes to hold 5.0
    // there.
    Timer.InitialValue = 5.0;
    Command(IDC_START);
    automation::AdvanceClock(30);
    automation::AnswerMessageBoxes({IDOK});
    Command(IDM_RESET);
    EXPECT_FALSE(IsRunning());
    EXPECT_EQ(Timer.Elapsed, 0);
    EXPECT_EQ(double{Timer.AddIn}, 0.0);
    TimerRecord saved = RecordIn(file);
    EXPECT_EQ(saved.Running, 0);
    EXPECT_EQ(saved.Elapsed, 30);
    EXPECT_EQ(double{saved.AddIn}, 5.0);
    // The file still has 30 seconds and 5.00 while the live timer has zeros, so the timer counts
    // as unsaved.
    EXPECT_EQ(Modified, 1);
}

TEST_F(Commands, ResetDeletesTheLogWhenSoSet) {
    StartNamed();
    Timer.LoggingOn = 1;
    Timer.ResetLogOnReset = 1;
    std::strcpy(Timer.LogFileName, Path("activity.log").c_str());
    TrustLogPath(Timer.LogFileName);
    ConfirmLogDeletion();  // as OK in the Logging dialog with the box checked
    Command(IDC_START);
    // The Start writes the log's first line. Without this check the test would also pass if no log
    // had ever been made.
    ASSERT_TRUE(Exists(Path("activity.log")));
    automation::AnswerMessageBoxes({IDOK});
    Command(IDM_RESET);
    EXPECT_FALSE(Exists(Path("activity.log")));
}

// Each line is written after its transition: Start with the initial amount it charged,
// Stop with the interval folded in, Reset (after its own Stop) with the cleared figures.
TEST_F(Commands, StartStopAndResetLogTheirFiguresInOrder) {
    // The log prints local time. A fixed zone makes the expected lines the same on every machine,
    // and tzset makes the C library take up the change.
    setenv("TZ", "UTC0", 1);
    tzset();
    StartNamed();
    Timer.LoggingOn = 1;
    std::strcpy(Timer.LogFileName, Path("activity.log").c_str());
    TrustLogPath(Timer.LogFileName);
    std::strcpy(Timer.Task, "Design");
    Timer.HourlyRate = 36.0;
    Timer.InitialValue = 5.0;
    Command(IDC_START);
    automation::AdvanceClock(100);
    Command(IDC_STOP);
    Command(IDC_START);
    automation::AdvanceClock(20);
    automation::AnswerMessageBoxes({IDOK});
    Command(IDM_RESET);
    // 100 seconds at 36.00 an hour are 1.00, and the initial 5.00 makes 6.00. The second Start
    // does not charge the 5.00 again: 20 more seconds add 0.20 for 6.20. The Reset line carries
    // the same time as the Stop before it.
    EXPECT_EQ(ReadBytes(Path("activity.log")),
              "Start\tMon Jan 12 13:46:40\t00:00:00\t$5.00\tDesign\r\n"
              "Stop\tMon Jan 12 13:48:20\t00:01:40\t$6.00\tDesign\r\n"
              "Start\tMon Jan 12 13:48:20\t00:01:40\t$6.00\tDesign\r\n"
              "Stop\tMon Jan 12 13:48:40\t00:02:00\t$6.20\tDesign\r\n"
              "Reset\tMon Jan 12 13:48:40\t00:00:00\t$0.00\tDesign\r\n");
    // Undone so that later tests in the same process do not inherit the zone.
    unsetenv("TZ");
    tzset();
}

// The check mark is the live state; the record takes it only when saved.
TEST_F(Commands, AlwaysOnTopTogglesTheWindowAndTheMark) {
    StartNamed();
    Command(IDM_ALWAYSONTOP);
    EXPECT_TRUE(automation::IsTopmost(MainWindow));
    EXPECT_TRUE(GetMenuState(GetMenu(MainWindow), IDM_ALWAYSONTOP, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(Timer.AlwaysOnTop, 0);
    Command(IDM_SAVE);
    // The record stores 8, not 1, for a window that is on top.
    EXPECT_EQ(RecordIn(file).AlwaysOnTop, 8);
    Command(IDM_ALWAYSONTOP);
    EXPECT_FALSE(automation::IsTopmost(MainWindow));
    EXPECT_FALSE(GetMenuState(GetMenu(MainWindow), IDM_ALWAYSONTOP, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(Modified, 1);
}

// The settings dialogs mark the timer whatever their result; Rate repaints with erasing.
TEST_F(Commands, SettingsCommandsMarkTheTimerEvenWhenCancelled) {
    const WPARAM commands[] = {IDM_RATE, IDM_FREQUENCY, IDM_LOGGING, IDM_COPYCONFIG};
    Start("");
    for (WPARAM id : commands) {
        SCOPED_TRACE(id);
        // Reset for each command, so a mark left by the previous one cannot stand in for this
        // one's.
        Modified = 0;
        automation::ClearPaints();
        bool shown = false;
        automation::OnNextDialog([&shown](HWND) { shown = true; });  // then cancelled
        Command(id);
        EXPECT_TRUE(shown);
        EXPECT_EQ(Modified, 1);
        if (id == IDM_RATE) {
            ASSERT_NE(LastPaint(), nullptr);
            EXPECT_TRUE(LastPaint()->erased);
        }
    }
}

TEST_F(Commands, FrequencyChangeReArmsARunningTick) {
    StartNamed();
    Command(IDC_START);
    automation::OnNextDialog([](HWND dialog) {
        SetDlgItemText(dialog, IDD_FREQUENCY, "50");
        automation::Click(GetDlgItem(dialog, IDOK));
    });
    Command(IDM_FREQUENCY);
    EXPECT_EQ(Timer.Frequency, 50);
    // A frequency of 50 gives 500 milliseconds, ten for each unit. The clock has not moved since
    // the Start, so a whole new interval lies ahead.
    EXPECT_EQ(ArmedTickInterval(), 500u + TICK_LATENESS);
}

TEST_F(Commands, FrequencyChangeOfAStoppedTimerArmsNothing) {
    Start("");
    automation::OnNextDialog([](HWND dialog) {
        SetDlgItemText(dialog, IDD_FREQUENCY, "50");
        automation::Click(GetDlgItem(dialog, IDOK));
    });
    Command(IDM_FREQUENCY);
    EXPECT_EQ(Timer.Frequency, 50);
    // The new frequency is stored all the same, but an interval of 0 shows that no tick is armed.
    EXPECT_EQ(ArmedTickInterval(), 0u);
}

TEST_F(Commands, CalculatorThatCannotStartIsReported) {
    // Points the calculator at a path where nothing exists, so that launching it must fail. The
    // message names CALC.EXE whatever the variable says.
    setenv("KBX_CALCULATOR", Path("no-such-calculator").c_str(), 1);
    Start("");
    Command(IDM_CALC);
    // Removed before the first ASSERT, which leaves the test on failure and would let the setting
    // leak into later tests.
    unsetenv("KBX_CALCULATOR");
    ASSERT_EQ(automation::MessageBoxes().size(), 1u);
    EXPECT_EQ(automation::MessageBoxes()[0].text, "Could not run CALC.EXE");
    EXPECT_EQ(automation::MessageBoxes()[0].caption, "VOR.EXE");
    EXPECT_EQ(automation::MessageBoxes()[0].style, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
}

// Each help command opens the help; the help is closed when the window goes.
TEST_F(Commands, HelpCommandsAndTheirClose) {
    struct Case {
        WPARAM id;
        const char* file;
        UINT command;
    };
    const Case cases[] = {
        {IDM_HELPCONTENTS, "KBX.HLP", HELP_CONTENTS},
        {IDM_HELPSEARCH, "KBX.HLP", HELP_PARTIALKEY},
        {IDM_HELPONHELP, "", HELP_HELPONHELP},
    };
    Start("");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Command(c.id);
        ASSERT_FALSE(automation::HelpRequests().empty());
        EXPECT_EQ(automation::HelpRequests().back().file, c.file);
        EXPECT_EQ(automation::HelpRequests().back().command, c.command);
    }
    EXPECT_EQ(HelpUsed, 1);
    Command(IDM_EXIT);
    EXPECT_TRUE(Quit());
    // Closing the window sends one last help request, HELP_QUIT, after the help has been used.
    EXPECT_EQ(automation::HelpRequests().back().command, static_cast<UINT>(HELP_QUIT));
}

// The add-in amount changed by its dialog does not mark the timer: closing asks nothing.
TEST_F(Commands, AddInDialogLeavesTheTimerUnmarked) {
    Start("");
    // Gives the window a known size, so that the double-click at (100, 80) lands on the part that
    // opens the add-in dialog.
    automation::ResizeClient(MainWindow, 300, 200);
    Pump();
    automation::OnNextDialog([](HWND dialog) {
        SetDlgItemText(dialog, IDD_ADDINAMOUNT, "2.50");
        automation::Click(GetDlgItem(dialog, IDOK));
    });
    PostMessage(MainWindow, WM_LBUTTONDBLCLK, 0, MAKELPARAM(100, 80));
    Pump();
    EXPECT_EQ(double{Timer.AddIn}, 2.5);
    EXPECT_EQ(Modified, 0);
    Command(IDM_EXIT);
    EXPECT_TRUE(Quit());
    EXPECT_TRUE(automation::MessageBoxes().empty());
}

// The keyboard reaches the two dialogs a double-click opens: by the Set menu and by
// their keys, with the same outcome.
TEST_F(Commands, AddInAndTaskOpenFromTheMenuAndTheirKeys) {
    struct Way {
        const char* name;
        void (*open)();
        const char* caption;
    };
    const Way ways[] = {
        {"Set, Add In", [] { PostMessage(MainWindow, WM_COMMAND, IDM_ADDIN, 0); }, "Add In"},
        {"Ctrl+D", [] { automation::PressKey(MainWindow, 'D', automation::kControl); }, "Add In"},
        {"Set, Task", [] { PostMessage(MainWindow, WM_COMMAND, IDM_TASK, 0); }, "Edit Task"},
        {"Ctrl+T", [] { automation::PressKey(MainWindow, 'T', automation::kControl); }, "Edit Task"},
    };
    Start("");
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Starting from 1.00 shows that the dialog adds to the amount instead of replacing it:
        // 1.00 and the typed 2.50 make 3.50.
        Timer.AddIn = 1.0;
        Timer.Task[0] = '\0';
        std::string caption;
        // One hook serves both dialogs and tells them apart by whether the add-in field exists. If
        // no dialog opens, the caption stays empty and the comparison fails.
        automation::OnNextDialog([&caption](HWND dialog) {
            char text[64];
            GetWindowText(dialog, text, sizeof text);
            caption = text;
            SetDlgItemText(dialog, GetDlgItem(dialog, IDD_ADDINAMOUNT) ? IDD_ADDINAMOUNT : IDD_TASK, "2.50");
            automation::Click(GetDlgItem(dialog, IDOK));
        });
        way.open();
        Pump();
        EXPECT_EQ(caption, way.caption);
        if (caption == "Add In")
            EXPECT_EQ(double{Timer.AddIn}, 3.5);
        else
            EXPECT_STREQ(Timer.Task, "2.50");
        EXPECT_EQ(Modified, 0);
        EXPECT_FALSE(IsRunning()) << "Ctrl+T is not Alt+T";
    }
}

TEST_F(Commands, UnknownCommandsGoToTheDefaultProcedure) {
    Start("");
    // No command has the id 4242. The result is 0, and the timer is neither marked nor closed.
    EXPECT_EQ(SendMessage(MainWindow, WM_COMMAND, 4242, 0), 0);
    EXPECT_EQ(Modified, 0);
    EXPECT_TRUE(Alive());
}

}  // namespace
