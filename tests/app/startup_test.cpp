// Start-up: the command line, the probe of the timer file, the load of its record into
// the window, and the resumption of a running timer.
#include <sys/stat.h>

#include <cstring>

#include "support/app_fixture.h"
#include "support/claim_holder.h"

namespace {

class Startup : public TimerApp {
protected:
    std::string WindowCaption() const {
        char caption[128];
        GetWindowText(MainWindow, caption, sizeof caption);
        return caption;
    }
    TimerRecord Saved() const {
        TimerRecord record = DefaultRecord();
        std::strcpy(record.Title, "Design");
        record.HourlyRate = 45.0;
        record.WindowX = 30;
        record.WindowY = 40;
        record.WindowWidth = 320;
        record.WindowHeight = 260;
        record.ShowCommand = SW_SHOWNORMAL;
        return record;
    }
};

TEST_F(Startup, WithoutAFileTheTimerIsUntitled) {
    Start("");
    EXPECT_EQ(WindowCaption(), "Kobaltix");
    EXPECT_STREQ(CurrentPath, "");
    EXPECT_TRUE(automation::IsShown(MainWindow));
    EXPECT_TRUE(automation::MessageBoxes().empty());
    EXPECT_EQ(automation::MenuTexts(MainWindow), (std::vector<std::string>{"&File", "&Set", "C&alc!", "&Help"}));
}

// Only the last name counts: hidden folders and versioned folders have dots too.
TEST_F(Startup, DefaultExtensionOnlyWithoutADotInTheFileName) {
    struct Case {
        const char* name;
        const char* path;
    };
    const Case cases[] = {
        {"WORK", "WORK.KBX"},
        {"WORK.TXT", "WORK.TXT"},
        {"WORK.95/JOB", "WORK.95/JOB.KBX"},
        {"/home/me/.timers/acme", "/home/me/.timers/acme.KBX"},
        {"jobs/v1.2/acme", "jobs/v1.2/acme.KBX"},
        {"jobs/v1.2/acme.old", "jobs/v1.2/acme.old"},
        {".hidden", ".hidden"},
        {"MY WORK", "MY WORK.KBX"},
    };
    for (const Case& c : cases) {
        char path[PATH_SIZE];
        std::strcpy(path, c.name);
        AddDefaultExtension(path, ".KBX");
        EXPECT_STREQ(path, c.path);
    }
    // At start-up: the existing acme.KBX in a dot folder is opened, not asked about.
    mkdir(Path(".timers").c_str(), 0700);
    WriteBytes(Path(".timers/acme.KBX"), Image(Saved()));
    Start(Path(".timers/acme"));
    EXPECT_TRUE(automation::MessageBoxes().empty());
    EXPECT_STREQ(CurrentPath, Path(".timers/acme.KBX").c_str());
    EXPECT_EQ(WindowCaption(), "Design");
}

TEST_F(Startup, NamedFileIsLoadedIntoTheWindow) {
    WriteBytes(Path("job.KBX"), Image(Saved()));
    Start(Path("job"));
    EXPECT_STREQ(CurrentPath, Path("job.KBX").c_str());
    EXPECT_EQ(WindowCaption(), "Design");
    EXPECT_EQ(double{Timer.HourlyRate}, 45.0);
    RECT rect;
    GetWindowRect(MainWindow, &rect);
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.top, 40);
    EXPECT_EQ(rect.right - rect.left, 320);
    EXPECT_EQ(rect.bottom - rect.top, 260);
    EXPECT_TRUE(automation::MessageBoxes().empty());
}

TEST_F(Startup, BlanksBelongToTheName) {
    WriteBytes(Path("MY WORK.KBX"), Image(Saved()));
    Start(Path("MY WORK"));
    EXPECT_STREQ(CurrentPath, Path("MY WORK.KBX").c_str());
    EXPECT_EQ(WindowCaption(), "Design");
}

TEST_F(Startup, MissingFileAskedAndAnswered) {
    struct Case {
        int answer;
        bool named;
    };
    for (const Case& c : {Case{IDYES, true}, Case{IDNO, false}}) {
        SCOPED_TRACE(c.answer);
        TearDown();
        SetUp();
        automation::AnswerMessageBoxes({c.answer});
        Start(Path("new"));
        ASSERT_EQ(automation::MessageBoxes().size(), 1u);
        const auto& box = automation::MessageBoxes()[0];
        EXPECT_EQ(box.text, Path("new.KBX") + " not found.\nCreate new file?");
        EXPECT_EQ(box.caption, "Warning");
        EXPECT_EQ(box.style, 0x2034u);
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_STREQ(CurrentPath, c.named ? Path("new.KBX").c_str() : "");
        EXPECT_EQ(WindowCaption(), "Kobaltix");
        EXPECT_FALSE(Exists(Path("new.KBX")));
        EXPECT_TRUE(automation::IsShown(MainWindow));
    }
    // Named and missing: the first start creates the file.
    TearDown();
    SetUp();
    automation::AnswerMessageBoxes({IDYES});
    Start(Path("new"));
    Command(IDC_START);
    EXPECT_EQ(RecordIn(Path("new.KBX")).Running, 1);
}

// A file that is there but cannot be read is not offered for creation, and the timer
// stays untitled so that no save replaces it.
TEST_F(Startup, UnreadableFileIsReportedAndLeftAlone) {
    std::string folder = Path("folder.KBX");
    mkdir(folder.c_str(), 0700);
    Start(folder);
    ASSERT_EQ(automation::MessageBoxes().size(), 1u);
    EXPECT_EQ(automation::MessageBoxes()[0].text.rfind(folder + " could not be read.\n", 0), 0u);
    EXPECT_STREQ(CurrentPath, "");
    EXPECT_TRUE(automation::IsShown(MainWindow));
}

TEST_F(Startup, TooLongANameIsRefused) {
    std::string name = Path(std::string(260, 'n'));
    Start(name);
    ASSERT_EQ(automation::MessageBoxes().size(), 1u);
    EXPECT_STREQ(CurrentPath, "");
    EXPECT_TRUE(automation::IsShown(MainWindow));
}

// The probe reports a short file once; the rest of the record keeps its defaults.
TEST_F(Startup, ShortAndLongFiles) {
    TimerRecord record = Saved();
    record.Elapsed = 77;
    std::strcpy(record.Task, "task");
    struct Case {
        size_t size;
        std::vector<std::string> messages;
        LONG elapsed;  // at offset 24: inside the first 100 bytes
        const char* task;
    };
    const Case cases[] = {
        {100, {"Could not read entire file."}, 77, ""},
        {656, {}, 77, "task"},
        {700, {}, 77, "task"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        TearDown();
        SetUp();
        std::string image = Image(record);
        image.resize(c.size, 'x');
        WriteBytes(Path("job.KBX"), image);
        Start(Path("job.KBX"));
        EXPECT_EQ(MessageTexts(), c.messages);
        if (!c.messages.empty()) {
            EXPECT_EQ(automation::MessageBoxes()[0].caption, "DEBUG");
        }
        EXPECT_EQ(Timer.Elapsed, c.elapsed);
        EXPECT_STREQ(Timer.Task, c.task);
        EXPECT_EQ(Timer.Frequency, 100);
        EXPECT_STREQ(CurrentPath, Path("job.KBX").c_str());
        EXPECT_TRUE(automation::IsShown(MainWindow));
    }
}

TEST_F(Startup, TextsWithoutTheirNulEndAtTheirLastByte) {
    TimerRecord record = Saved();
    std::memset(record.Title, 'T', sizeof record.Title);
    std::memset(record.Task, 'K', sizeof record.Task);
    WriteBytes(Path("job.KBX"), Image(record));
    Start(Path("job.KBX"));
    EXPECT_EQ(std::strlen(Timer.Title), sizeof Timer.Title - 1);
    EXPECT_EQ(std::strlen(Timer.Task), sizeof Timer.Task - 1);
    EXPECT_EQ(WindowCaption(), std::string(79, 'T'));
}

TEST_F(Startup, RunningTimerResumesFromItsSavedStart) {
    struct Case {
        LONG elapsed;
        double addIn, expectedAddIn;  // as a start does: an add-in of 0 takes the initial value
        const char* time;
    };
    const Case cases[] = {
        {0, 9.0, 9.0, "00:10:00"}, {0, 0.0, 5.0, "00:10:00"}, {60, 9.0, 9.0, "00:11:00"}, {60, 0.0, 5.0, "00:11:00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        TearDown();
        SetUp();
        TimerRecord record = Saved();
        record.Running = 1;
        record.StartTime = kClock - 600;
        record.Elapsed = c.elapsed;
        record.AddIn = c.addIn;
        record.InitialValue = 5.0;
        WriteBytes(Path("job.KBX"), Image(record));
        Start(Path("job.KBX"));
        EXPECT_TRUE(IsRunning());
        EXPECT_EQ(Timer.StartTime, kClock - 600);
        EXPECT_EQ(double{Timer.AddIn}, c.expectedAddIn);
        EXPECT_EQ(ArmedTickInterval(), 1000u + TICK_LATENESS);
        EXPECT_FALSE(IsWindowEnabled(StartButton));
        EXPECT_TRUE(IsWindowEnabled(StopButton));
        const automation::PaintRecord* paint = LastPaint();
        ASSERT_NE(paint, nullptr);
        ASSERT_FALSE(paint->texts.empty());
        EXPECT_EQ(paint->texts[0].text, c.time);
    }
}

// A Running value other than 0 and 1 counts as stopped and leaves the buttons alone.
TEST_F(Startup, ForeignRunningValueCountsAsStopped) {
    TimerRecord record = Saved();
    record.Running = 5;
    record.Elapsed = 42;
    record.StartTime = kClock - 600;
    WriteBytes(Path("job.KBX"), Image(record));
    Start(Path("job.KBX"));
    EXPECT_FALSE(IsRunning());
    EXPECT_EQ(ArmedTickInterval(), 0u);
    EXPECT_TRUE(IsWindowEnabled(StartButton));
    ASSERT_NE(LastPaint(), nullptr);
    EXPECT_EQ(LastPaint()->texts[0].text, "00:00:42");
}

TEST_F(Startup, ShowStateComesFromTheFileUnlessAskedOtherwise) {
    struct Case {
        LONG saved;
        int requested;
        bool minimized, maximized;
    };
    const Case cases[] = {
        {SW_SHOWMINIMIZED, SW_SHOWNORMAL, true, false},
        {SW_SHOWMAXIMIZED, SW_SHOWNORMAL, false, true},
        {SW_SHOWMAXIMIZED, SW_SHOWMINIMIZED, true, false},
        {SW_SHOWNORMAL, SW_SHOWNORMAL, false, false},
        {0, SW_SHOWNORMAL, false, false},  // never captured: shown normally, not hidden
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.saved << " asked " << c.requested);
        TearDown();
        SetUp();
        TimerRecord record = Saved();
        record.ShowCommand = c.saved;
        WriteBytes(Path("job.KBX"), Image(record));
        Start(Path("job.KBX"), c.requested);
        EXPECT_TRUE(automation::IsShown(MainWindow));
        EXPECT_EQ(static_cast<bool>(IsIconic(MainWindow)), c.minimized);
        EXPECT_EQ(static_cast<bool>(IsZoomed(MainWindow)), c.maximized);
        // Saved again, the file holds the state the window is in.
        Command(IDM_SAVE);
        EXPECT_EQ(RecordIn(Path("job.KBX")).ShowCommand,
                  c.minimized ? SW_SHOWMINIMIZED : (c.maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL));
    }
}

TEST_F(Startup, TopmostStateComesFromTheFile) {
    struct Case {
        LONG saved;
        bool topmost;
    };
    for (const Case& c : {Case{8, true}, Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.saved);
        TearDown();
        SetUp();
        TimerRecord record = Saved();
        record.AlwaysOnTop = c.saved;
        WriteBytes(Path("job.KBX"), Image(record));
        Start(Path("job.KBX"));
        EXPECT_EQ(automation::IsTopmost(MainWindow), c.topmost);
        EXPECT_EQ(static_cast<bool>(GetMenuState(GetMenu(MainWindow), IDM_ALWAYSONTOP, MF_BYCOMMAND) & MF_CHECKED),
                  c.topmost);
    }
}

// What the program writes, it reads back and writes again byte for byte.
TEST_F(Startup, ResavedFileIsByteIdentical) {
    TimerRecord record = Saved();
    std::strcpy(record.Task, "a long task that is later shortened");
    std::strcpy(record.Task, "short");  // the rest of the old text stays behind the NUL
    record.Elapsed = 3725;
    WriteBytes(Path("job.KBX"), Image(record));
    Start(Path("job.KBX"));
    Command(IDM_SAVE);
    std::string first = ReadBytes(Path("job.KBX"));
    EXPECT_EQ(first, Image(record));
    DestroyWindow(MainWindow);
    Pump();

    TearDown();
    SetUp();
    WriteBytes(Path("job.KBX"), first);
    Start(Path("job.KBX"));
    Command(IDM_SAVE);
    EXPECT_EQ(ReadBytes(Path("job.KBX")), first);
}

}  // namespace

// Another copy has the file: this one starts no timer and writes nothing. That copy is
// asked to come forward; one that cannot be asked (the holder here offers no bus
// service) is named to the user instead.
TEST_F(Startup, FileOpenInAnotherCopyStartsNoSecondTimer) {
    WriteBytes(Path("job.KBX"), Image(Saved()));
    const std::string bytes = ReadBytes(Path("job.KBX"));
    ClaimHolder other(Path("job.KBX"));
    ASSERT_TRUE(other.Held()) << other.Answer();
    Start("");  // the window class is there, as an earlier copy leaves it
    DestroyWindow(MainWindow);
    Pump();
    automation::ClearMessageBoxes();
    char cmdLine[PATH_SIZE];
    std::snprintf(cmdLine, sizeof cmdLine, "%s", Path("job").c_str());
    EXPECT_FALSE(StartProgram(NULL, reinterpret_cast<HINSTANCE>(1), cmdLine, SW_SHOWNORMAL));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{Path("job.KBX") + " is open in another Kobaltix window."});
    EXPECT_FALSE(automation::IsShown(MainWindow));
    EXPECT_EQ(ReadBytes(Path("job.KBX")), bytes);
    DestroyWindow(MainWindow);
}
