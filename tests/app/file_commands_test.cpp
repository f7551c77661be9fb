// File Open, Save and Save As, the close request and the end of the session, for named,
// untitled and modified timers, and saves that fail.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "kernel/descriptor.h"
#include "kernel/file.h"
#include "support/app_fixture.h"
#include "support/claim_holder.h"

namespace {

// A file held exclusively, as another copy of the program holds it while it reads or
// writes it.
class HeldFile {
public:
    // The descriptor is opened read-only, as the lock needs no write to the file. The address of
    // lock_ goes to TakeShareLock, so the object must stay where it is for as long as the file is
    // to be held; the tests keep it as a local and use its scope to time the hold.
    explicit HeldFile(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        win16::TakeShareLock(fd_.get(), OF_SHARE_EXCLUSIVE, &lock_);
    }

private:
    // Declared before lock_, so it is destroyed after it: the descriptor is still open when the
    // lock record goes.
    win16::Descriptor fd_;
    win16::UserLock lock_;
};

// A lock that anyone who can read the file can take on it.
class ForeignLock {
public:
    // flock asks for no write permission, so a read-only descriptor is enough for LOCK_SH.
    explicit ForeignLock(const std::string& path) : fd_(open(path.c_str(), O_RDONLY)) { flock(fd_, LOCK_SH); }
    // Closing the descriptor drops the flock lock with it, so no separate unlock is needed.
    ~ForeignLock() { close(fd_); }

private:
    int fd_;
};

class FileCommands : public TimerApp {
protected:
    // A saved, stopped timer with a title, rate and task of its own.
    std::string SavedTimer(const std::string& name, const char* title, double rate) {
        // Starts from the defaults and changes only what the tests look at. The title doubles as
        // the task, so either text tells which file was loaded; it must fit both fields, because
        // strcpy does not check the length.
        TimerRecord record = DefaultRecord();
        std::strcpy(record.Title, title);
        record.HourlyRate = rate;
        // Differs from the default of 0, so a value left over from this timer shows up when
        // another file is opened after it.
        record.Elapsed = 600;
        record.ShowCommand = SW_SHOWNORMAL;
        std::strcpy(record.Task, title);
        std::string path = Path(name);
        WriteBytes(path, Image(record));
        return path;
    }
    std::string WindowCaption() const {
        char caption[128];
        GetWindowText(MainWindow, caption, sizeof caption);
        return caption;
    }
    // A file the program can name but not write: its folder is missing.
    std::string Unwritable() const { return Path("missing-folder/job.KBX"); }
    void StartUnwritable() {
        // Yes answers the start-up question about a file that does not exist, which binds the
        // timer to the path. The boxes are then cleared, so a test counts only those that its own
        // commands raise.
        automation::AnswerMessageBoxes({IDYES});
        Start(Unwritable());
        automation::ClearMessageBoxes();
    }
};

TEST_F(FileCommands, OpenSavesTheTimerThenLoadsTheChosenOne) {
    std::string first = SavedTimer("first.KBX", "First", 10.0);
    std::string second = SavedTimer("second.KBX", "Second", 20.0);
    Start(first);
    Timer.HourlyRate = 99.0;  // saved to the first file before the open
    automation::AnswerFileDialogs({second});
    Command(IDM_OPEN);
    EXPECT_STREQ(CurrentPath, second.c_str());
    // The braces make a temporary double for EXPECT_EQ to take its reference to, instead of the
    // field inside the record.
    EXPECT_EQ(double{Timer.HourlyRate}, 20.0);
    EXPECT_EQ(WindowCaption(), "Second");
    // The file started at 10.0 and 99.0 was set only in memory, so finding 99.0 on disk proves the
    // save came before the load replaced the record.
    EXPECT_EQ(double{RecordIn(first).HourlyRate}, 99.0);
    ASSERT_EQ(automation::FileDialogs().size(), 1u);
    const auto& dialog = automation::FileDialogs()[0];
    EXPECT_EQ(dialog.filterIndex, 0u);
    EXPECT_EQ(dialog.flags, static_cast<DWORD>(OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST));
    EXPECT_EQ(dialog.filters, (std::vector<std::string>{"KBX Files (*.KBX)", "*.KBX"}));
    EXPECT_EQ(dialog.defaultExtension, "KBX");
}

// The loaded texts can be shorter than those shown: the whole window is drawn afresh.
TEST_F(FileCommands, OpenRepaintsTheWholeWindowErased) {
    std::string big = SavedTimer("big.KBX", "Big", 10.0);
    std::string zero = Path("zero.KBX");
    WriteBytes(zero, Image(DefaultRecord()));
    TimerRecord record = RecordIn(big);
    // Makes the old texts longer than the new ones: 600 seconds at 10.0 cost about 1.67, so the
    // total is near 1001.67, while the next timer shows $0.00. Without an erase, the extra digits
    // would stay on the window.
    record.AddIn = 1000.0;
    WriteBytes(big, Image(record));
    Start(big);
    // Forgets the start-up paint, so LastPaint below can only be one made by the open.
    automation::ClearPaints();
    automation::AnswerFileDialogs({zero});
    Command(IDM_OPEN);
    ASSERT_NE(LastPaint(), nullptr);
    EXPECT_TRUE(LastPaint()->erased);
    std::vector<std::string> drawn;
    for (const auto& text : LastPaint()->texts) drawn.push_back(text.text);
    // The whole list is compared, so a missing text, an extra one or a changed order fails as well
    // as a wrong amount.
    EXPECT_EQ(drawn, (std::vector<std::string>{"00:00:00", "$0.00", "+$0.00", "$0.00", ""}));
}

TEST_F(FileCommands, CancelledOpenKeepsTheTimer) {
    std::string first = SavedTimer("first.KBX", "First", 10.0);
    Start(first);
    Timer.HourlyRate = 99.0;
    // No file dialog answer is queued, so the chooser counts as cancelled.
    Command(IDM_OPEN);
    EXPECT_STREQ(CurrentPath, first.c_str());
    EXPECT_EQ(double{Timer.HourlyRate}, 99.0);
    EXPECT_EQ(WindowCaption(), "First");
}

// A short file fills the rest from the defaults, never from the timer open before it.
TEST_F(FileCommands, OpenOfAShortFileTakesDefaultsForTheRest) {
    std::string first = SavedTimer("first.KBX", "First", 10.0);
    TimerRecord record = DefaultRecord();
    std::strcpy(record.Title, "Short");
    std::string shortFile = Path("short.KBX");
    // Keeps 100 of the 656 bytes, enough to hold the title text. Elapsed and Task must then come
    // out as 0 and empty; 600 or "First" would mean that the earlier timer showed through.
    WriteBytes(shortFile, Image(record).substr(0, 100));
    Start(first);
    automation::ClearMessageBoxes();
    automation::AnswerFileDialogs({shortFile});
    Command(IDM_OPEN);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Could not read entire file."});
    EXPECT_STREQ(Timer.Title, "Short");
    EXPECT_EQ(Timer.Elapsed, 0);
    EXPECT_STREQ(Timer.Task, "");
    EXPECT_STREQ(CurrentPath, shortFile.c_str());
    EXPECT_TRUE(automation::IsShown(MainWindow));
}

// Another program holds the file: it cannot be read now.
TEST_F(FileCommands, OpenOfAnUnreadableFileKeepsTheTimerAndItsName) {
    std::string first = SavedTimer("first.KBX", "First", 10.0);
    std::string held = SavedTimer("held.KBX", "Held", 20.0);
    // Taken before the start and held to the end of the test, so the file is still locked when the
    // open tries to read it.
    HeldFile lock(held);
    Start(first);
    automation::AnswerFileDialogs({held});
    Command(IDM_OPEN);
    ASSERT_EQ(automation::MessageBoxes().size(), 1u);
    EXPECT_EQ(automation::MessageBoxes()[0].text, held + " could not be read.\nThe file is in use by another program");
    EXPECT_EQ(automation::MessageBoxes()[0].caption, "VOR.EXE");
    EXPECT_STREQ(CurrentPath, first.c_str());
    EXPECT_STREQ(Timer.Title, "First");
    // The next save goes to the old file, not the unreadable one.
    Timer.HourlyRate = 30.0;
    Command(IDM_SAVE);
    EXPECT_EQ(double{RecordIn(first).HourlyRate}, 30.0);
    EXPECT_EQ(double{RecordIn(held).HourlyRate}, 20.0);
}

// The Open chooser starts in the folder of the timer file, where its neighbours are.
TEST_F(FileCommands, OpenChooserStartsInTheTimerFilesFolder) {
    std::string first = SavedTimer("first.KBX", "First", 10.0);
    Start(first);
    automation::ClearFileDialogs();
    automation::AnswerFileDialogs({std::nullopt});
    Command(IDM_OPEN);
    ASSERT_EQ(automation::FileDialogs().size(), 1u);
    EXPECT_EQ(automation::FileDialogs()[0].folder + "/first.KBX", first);
}

TEST_F(FileCommands, OpenAsksAboutAModifiedUntitledTimer) {
    struct Case {
        int answer;
        size_t fileDialogs;  // Save As, then Open
    };
    // After Yes the Open chooser follows the Save As, also when that was cancelled.
    const Case cases[] = {{IDCANCEL, 0}, {IDNO, 1}, {IDYES, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Start("");
        Modified = 1;
        automation::ClearFileDialogs();
        automation::ClearMessageBoxes();
        automation::AnswerMessageBoxes({c.answer});
        Command(IDM_OPEN);
        ASSERT_EQ(automation::MessageBoxes().size(), 1u);
        EXPECT_EQ(automation::MessageBoxes()[0].text, "Save untitled timer?");
        EXPECT_EQ(automation::MessageBoxes()[0].style, 0x2033u);
        EXPECT_EQ(automation::FileDialogs().size(), c.fileDialogs);
        if (c.answer == IDYES) {
            EXPECT_EQ(automation::FileDialogs()[0].title, "Save As");
            EXPECT_NE(automation::FileDialogs()[1].title, "Save As");
        }
        DestroyWindow(MainWindow);
        Pump();
    }
}

TEST_F(FileCommands, SaveAsWritesUnderTheChosenName) {
    std::string first = SavedTimer("first.KBX", "First", 10.0);
    Start(first);
    Timer.HourlyRate = 30.0;
    automation::AnswerFileDialogs({Path("copy.KBX")});
    Command(IDM_SAVEAS);
    EXPECT_STREQ(CurrentPath, Path("copy.KBX").c_str());
    EXPECT_EQ(double{RecordIn(Path("copy.KBX")).HourlyRate}, 30.0);
    // The old file keeps 10.0: the changed rate goes to the new name alone.
    EXPECT_EQ(double{RecordIn(first).HourlyRate}, 10.0);
    EXPECT_EQ(automation::FileDialogs()[0].initialFile, first);
    EXPECT_EQ(WindowCaption(), "First");  // the caption is the title, not the file
}

TEST_F(FileCommands, CancelledSaveAsSavesANamedTimerInPlace) {
    std::string first = SavedTimer("first.KBX", "First", 10.0);
    Start(first);
    Timer.HourlyRate = 30.0;
    // The chooser is cancelled for want of an answer, yet the command still saves, to the file the
    // timer is already bound to.
    Command(IDM_SAVEAS);
    EXPECT_EQ(double{RecordIn(first).HourlyRate}, 30.0);
}

TEST_F(FileCommands, OpenAfterYesAndANameOpensTheChosenFile) {
    std::string second = SavedTimer("second.KBX", "Second", 20.0);
    Start("");
    Modified = 1;
    Timer.HourlyRate = 42.0;
    automation::AnswerMessageBoxes({IDYES});
    // The answers are used in order: the first names the untitled timer in Save As, the second
    // picks the file in Open.
    automation::AnswerFileDialogs({Path("saved.KBX"), second});
    Command(IDM_OPEN);
    EXPECT_EQ(double{RecordIn(Path("saved.KBX")).HourlyRate}, 42.0);
    EXPECT_STREQ(CurrentPath, second.c_str());
    EXPECT_STREQ(Timer.Title, "Second");
}

// Another existing file is replaced only after Yes; No goes back to the chooser.
TEST_F(FileCommands, SaveAsAsksBeforeReplacingAnotherFile) {
    enum Choice { OTHER, OWN };
    struct Case {
        const char* name;
        std::vector<Choice> chosen;  // one per chooser shown; the next one is cancelled
        std::vector<int> answers;  // the questions left over are answered with Return
        size_t questions;
        bool replaced;
    };
    const Case cases[] = {
        {"Yes", {OTHER}, {IDYES}, 1, true},
        {"No, then cancel", {OTHER}, {IDNO}, 1, false},
        {"Return is No", {OTHER}, {}, 1, false},
        {"No, then Yes", {OTHER, OTHER}, {IDNO, IDYES}, 2, true},
        {"its own file", {OWN}, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh program and fresh files, so the fixture is renewed by hand. The
        // first pass ends the set-up made by the framework, and the last one is left for the
        // framework to tear down.
        TearDown();
        SetUp();
        std::string first = SavedTimer("first.KBX", "First", 10.0);
        std::string other = SavedTimer("other.KBX", "Other", 20.0);
        Start(first);
        Timer.HourlyRate = 30.0;
        automation::ClearMessageBoxes();
        automation::AnswerMessageBoxes(c.answers);
        std::vector<std::optional<std::string>> names;
        // The table holds choices instead of paths, because the paths are known only once the
        // fixture has been set up for the case.
        for (Choice choice : c.chosen) names.push_back(choice == OWN ? first : other);
        automation::AnswerFileDialogs(names);
        Command(IDM_SAVEAS);
        // A replacement or the timer's own file ends the command. After a last No the chooser
        // returns once more and is cancelled: "No, then cancel" shows 1 + 1 = 2 choosers, "No,
        // then Yes" 2 + 0 = 2.
        size_t cancelled = c.replaced || c.chosen[0] == OWN ? 0 : 1;
        EXPECT_EQ(automation::FileDialogs().size(), c.chosen.size() + cancelled);
        ASSERT_EQ(automation::MessageBoxes().size(), c.questions);
        for (const auto& box : automation::MessageBoxes()) {
            EXPECT_EQ(box.text, other + " already exists.\nReplace it?");
            EXPECT_EQ(box.caption, "Warning");  // as the other file questions
            // The mask keeps the button set and the default button and drops the icon bits. With
            // the second button as the default, Return means No.
            EXPECT_EQ(box.style & 0xF0F, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2));
        }
        EXPECT_STREQ(RecordIn(other).Title, c.replaced ? "First" : "Other");
        EXPECT_STREQ(CurrentPath, c.replaced ? other.c_str() : first.c_str());
        EXPECT_EQ(double{RecordIn(c.replaced ? other : first).HourlyRate}, 30.0);  // saved where it is bound
    }
}

// A lock that anyone who reads the file can take holds up neither loads nor saves.
TEST_F(FileCommands, ForeignLockOnTheFileBlocksNothing) {
    std::string first = SavedTimer("first.KBX", "First", 10.0);
    ForeignLock lock(first);
    Start(first);
    EXPECT_STREQ(Timer.Title, "First");
    Timer.HourlyRate = 30.0;
    automation::ClearMessageBoxes();
    // Starting the timer saves it, so a save is tried while the foreign lock is still in place; a
    // refusal would raise a message box.
    Command(IDC_START);
    Command(IDC_STOP);
    EXPECT_TRUE(automation::MessageBoxes().empty());
    EXPECT_EQ(double{RecordIn(first).HourlyRate}, 30.0);
}

// Another copy has the chosen file open: the user is told, and the timer stays bound to
// its own file, which alone is written.
TEST_F(FileCommands, FileOpenInAnotherCopyIsNeitherOpenedNorReplaced) {
    for (WPARAM command : {IDM_OPEN, IDM_SAVEAS}) {
        SCOPED_TRACE(command);
        TearDown();
        SetUp();
        std::string first = SavedTimer("first.KBX", "First", 10.0);
        std::string held = SavedTimer("held.KBX", "Held", 20.0);
        // Kept whole, so that any write to the held file is noticed, not just a changed title or
        // rate.
        const std::string heldBytes = ReadBytes(held);
        ClaimHolder other(held);
        ASSERT_TRUE(other.Held()) << other.Answer();
        Start(first);
        Timer.HourlyRate = 30.0;
        automation::ClearMessageBoxes();
        automation::AnswerFileDialogs({held});
        Command(command);
        // Exactly one message is expected. For Save As this also means that the question about
        // replacing an existing file is not asked when another copy has it open.
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{held + " is open in another Kobaltix window."});
        EXPECT_STREQ(CurrentPath, first.c_str());
        EXPECT_STREQ(Timer.Title, "First");
        EXPECT_EQ(ReadBytes(held), heldBytes);
        // Both commands save the timer in place, although neither reaches the chosen file.
        EXPECT_EQ(double{RecordIn(first).HourlyRate}, 30.0);
    }
}

// Once this copy lets go of a file, another copy may take it.
TEST_F(FileCommands, TimerLetsGoOfItsFileWhenItLeavesIt) {
    std::string first = SavedTimer("first.KBX", "First", 10.0);
    std::string second = SavedTimer("second.KBX", "Second", 20.0);
    Start(first);
    // Each probe is a temporary that is gone at the end of its own check, so it does not stay
    // around to compete with the commands that follow.
    EXPECT_FALSE(ClaimHolder(first).Held());
    automation::AnswerFileDialogs({second});
    Command(IDM_OPEN);
    EXPECT_TRUE(ClaimHolder(first).Held());
    EXPECT_FALSE(ClaimHolder(second).Held());
    automation::AnswerFileDialogs({Path("copy.KBX")});
    Command(IDM_SAVEAS);
    EXPECT_TRUE(ClaimHolder(second).Held());
    EXPECT_FALSE(ClaimHolder(Path("copy.KBX")).Held());  // a new file is claimed once saved
    Command(IDM_EXIT);
    EXPECT_TRUE(ClaimHolder(Path("copy.KBX")).Held());
}

TEST_F(FileCommands, FailedSaveIsReportedWithPathAndReason) {
    StartUnwritable();
    Command(IDC_START);
    ASSERT_EQ(automation::MessageBoxes().size(), 1u);
    const auto& box = automation::MessageBoxes()[0];
    // rfind with position 0 can match only at the start, so this is a prefix test. The reason
    // after it is required by the next check, but its wording is left open.
    EXPECT_EQ(box.text.rfind(Unwritable() + " could not be saved.\n", 0), 0u);
    EXPECT_GT(box.text.size(), (Unwritable() + " could not be saved.\n").size());  // the reason
    EXPECT_EQ(box.caption, "VOR.EXE");
    EXPECT_EQ(box.owner, MainWindow);
    EXPECT_TRUE(IsRunning());  // the timer itself is not touched
}

TEST_F(FileCommands, FailedSaveLeavesTheOldFileWhole) {
    std::string first = SavedTimer("first.KBX", "First", 10.0);
    Start(first);
    Timer.HourlyRate = 30.0;
    {
        HeldFile lock(first);
        Command(IDM_SAVE);
    }
    ASSERT_EQ(automation::MessageBoxes().size(), 1u);
    EXPECT_EQ(automation::MessageBoxes()[0].text,
              first + " could not be saved.\nThe file is in use by another program");
    // 656 bytes is a full record. A save that had emptied or cut the file before failing would
    // show here, and the old rate below shows that the contents are unchanged too.
    EXPECT_EQ(ReadBytes(first).size(), 656u);
    EXPECT_EQ(double{RecordIn(first).HourlyRate}, 10.0);
    Command(IDM_SAVE);  // once free, the file takes the record
    EXPECT_EQ(double{RecordIn(first).HourlyRate}, 30.0);
}

// The close request: what is saved, asked and closed for each kind of timer.
TEST_F(FileCommands, CloseSavesOrAsksByTheKindOfTimer) {
    struct Case {
        const char* name;
        bool named, modified;
        std::vector<int> answers;               // message boxes, in order
        std::optional<std::string> saveAsName;  // the Save As answer
        size_t questions;
        bool closes;
        bool written;
    };
    const Case cases[] = {
        {"named", true, false, {}, std::nullopt, 0, true, true},
        {"untitled, unchanged", false, false, {}, std::nullopt, 0, true, false},
        {"untitled, Yes, named", false, true, {IDYES}, "chosen.KBX", 1, true, true},
        {"untitled, Yes, cancelled", false, true, {IDYES}, std::nullopt, 1, false, false},
        {"untitled, No", false, true, {IDNO}, std::nullopt, 1, true, false},
        {"untitled, Cancel", false, true, {IDCANCEL}, std::nullopt, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::string named = SavedTimer("named.KBX", "Named", 10.0);
        Start(c.named ? named : "");
        // Set after the start, so that each case chooses the state itself. A named timer is saved
        // even when it is not modified.
        Modified = c.modified;
        Timer.HourlyRate = 42.0;
        if (c.saveAsName) automation::AnswerFileDialogs({Path(*c.saveAsName)});
        automation::ClearMessageBoxes();
        automation::AnswerMessageBoxes(c.answers);
        // The message is only queued here; the questions, the save and the closing all happen
        // inside Pump, so the answers must be in place before it runs.
        PostMessage(MainWindow, WM_CLOSE, 0, 0);
        Pump();
        EXPECT_EQ(automation::MessageBoxes().size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(automation::MessageBoxes()[0].text, "Save untitled timer?");
        }
        EXPECT_EQ(Quit(), c.closes);
        // Without a Save As name this falls back to none.KBX, which no case writes. Exists is then
        // false and the && below keeps RecordIn from reading a file that is not there.
        std::string file = c.named ? named : Path(c.saveAsName.value_or("none.KBX"));
        EXPECT_EQ(Exists(file) && RecordIn(file).HourlyRate == 42.0, c.written);
    }
}

TEST_F(FileCommands, ExitClosesAsTheCloseBoxDoes) {
    std::string named = SavedTimer("named.KBX", "Named", 10.0);
    Start(named);
    Timer.HourlyRate = 42.0;
    Command(IDM_EXIT);
    EXPECT_TRUE(Quit());
    EXPECT_EQ(double{RecordIn(named).HourlyRate}, 42.0);
}

TEST_F(FileCommands, CloseAfterAFailedSaveAsksWhetherToCloseAnyway) {
    struct Case {
        int answer;
        bool closes;
    };
    // For a timer that already has a name, the report and the question share one box, so one
    // answer decides: No keeps the window, Yes closes it with the timer unsaved.
    for (const Case& c : {Case{IDNO, false}, Case{IDYES, true}}) {
        SCOPED_TRACE(c.answer);
        TearDown();
        SetUp();
        StartUnwritable();
        automation::AnswerMessageBoxes({c.answer});
        PostMessage(MainWindow, WM_CLOSE, 0, 0);
        Pump();
        ASSERT_EQ(automation::MessageBoxes().size(), 1u);
        const auto& box = automation::MessageBoxes()[0];
        EXPECT_EQ(box.text.rfind(Unwritable() + " could not be saved.\n", 0), 0u);
        EXPECT_NE(box.text.find("Close anyway?"), std::string::npos);
        EXPECT_EQ(box.style & 0xF, static_cast<UINT>(MB_YESNO));
        EXPECT_EQ(Quit(), c.closes);
    }
}

TEST_F(FileCommands, OpenAfterAFailedSaveAsksWhetherToGoOn) {
    struct Case {
        int answer;
        size_t fileDialogs;
    };
    for (const Case& c : {Case{IDNO, 0}, Case{IDYES, 1}}) {
        SCOPED_TRACE(c.answer);
        TearDown();
        SetUp();
        StartUnwritable();
        // Drops any dialogs recorded earlier, so the count below covers only the open: 0 after No,
        // 1 after Yes.
        automation::ClearFileDialogs();
        automation::AnswerMessageBoxes({c.answer});
        Command(IDM_OPEN);
        ASSERT_EQ(automation::MessageBoxes().size(), 1u);
        EXPECT_NE(automation::MessageBoxes()[0].text.find("Open another file anyway?"), std::string::npos);
        EXPECT_EQ(automation::FileDialogs().size(), c.fileDialogs);
        // Holds for both answers. After Yes the Open chooser is shown but cancelled, so the timer
        // stays bound to the path that could not be written.
        EXPECT_STREQ(CurrentPath, Unwritable().c_str());
    }
}

// Yes to the question, a name, and that file cannot be written: the report, then the
// question whether to close all the same.
TEST_F(FileCommands, CloseOfAnUntitledTimerWhoseSaveAsFails) {
    std::string held = SavedTimer("held.KBX", "Held", 20.0);
    // The file exists, so the replace question comes up, and it is held exclusively, so the save
    // after Yes must fail.
    HeldFile lock(held);
    Start("");
    Modified = 1;
    automation::AnswerFileDialogs({held});
    automation::AnswerMessageBoxes({IDYES, IDYES, IDOK, IDNO});  // save, replace, the report, close anyway
    PostMessage(MainWindow, WM_CLOSE, 0, 0);
    Pump();
    // One box more than a named timer would suggest: here the failed save is reported in a box of
    // its own, and the question whether to close follows in another. The final No leaves the
    // window alive.
    ASSERT_EQ(automation::MessageBoxes().size(), 4u);
    EXPECT_EQ(automation::MessageBoxes()[2].text, held + " could not be saved.\nThe file is in use by another program");
    EXPECT_NE(automation::MessageBoxes()[3].text.find("Close anyway?"), std::string::npos);
    EXPECT_TRUE(Alive());
}

// The end of the session saves but never destroys the window.
TEST_F(FileCommands, EndOfSessionSavesOrAsks) {
    struct Case {
        const char* name;
        bool named, modified, unwritable;
        std::vector<int> answers;
        bool allowed;
    };
    // Only Cancel, or No after a failed save, refuses the end of the session. Unlike the close
    // request, Yes followed by a cancelled Save As still lets it go on.
    const Case cases[] = {
        {"named", true, false, false, {}, true},
        {"untitled, unchanged", false, false, false, {}, true},
        {"untitled, No", false, true, false, {IDNO}, true},
        {"untitled, Cancel", false, true, false, {IDCANCEL}, false},
        {"untitled, Yes, Save As cancelled", false, true, false, {IDYES}, true},
        {"failed save, No", true, false, true, {IDNO}, false},
        {"failed save, Yes", true, false, true, {IDYES}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::string named = SavedTimer("named.KBX", "Named", 10.0);
        if (c.unwritable)
            StartUnwritable();
        else
            Start(c.named ? named : "");
        Modified = c.modified;
        Timer.HourlyRate = 42.0;
        automation::ClearMessageBoxes();
        automation::AnswerMessageBoxes(c.answers);
        // The return value is the program's consent to the end of the session, not the end itself,
        // which is why the window must be alive even where consent is given.
        EXPECT_EQ(automation::QueryEndSession(), c.allowed);
        Pump();
        // Each case lists one answer per expected box, so the counts agree only if no question is
        // skipped and none is added.
        EXPECT_EQ(automation::MessageBoxes().size(), c.answers.size());
        EXPECT_TRUE(Alive());
        // The failed-save cases are marked as named too, but they run on the unwritable path and
        // never open this file, so its rate says nothing about them.
        if (c.named && !c.unwritable) {
            EXPECT_EQ(double{RecordIn(named).HourlyRate}, 42.0);
        }
    }
}

}  // namespace
