// The program started on timer files that it never wrote: every length from empty to
// longer than a record, random contents and a few hand-made ones. Each time it starts,
// shows the window, paints, serves Total and Time over the bus, and reports nothing but
// a short file (and asks about a log path it was never told to trust).
#include <cstring>
#include <random>
#include <string>

#include "dde/binding.h"
#include "support/app_fixture.h"
#include "support/dde_support.h"

namespace {

class GarbageFiles : public TimerApp {
protected:
    void TearDown() override {
        TimerApp::TearDown();
        ResetDdeServer();
    }

    static std::string Topic(std::string path) {
        for (char& c : path)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return path;
    }

    // Starts on the bytes, checks the window and the server, and ends the program again.
    void StartOn(const std::string& bytes) {
        const std::string file = Path("garbage.KBX");
        WriteBytes(file, bytes);
        automation::ClearMessageBoxes();
        Start(file);
        ASSERT_TRUE(Alive());
        EXPECT_TRUE(automation::IsShown(MainWindow));
        // Besides a short file, a log path never confirmed is asked about.
        size_t reports = 0;
        for (const auto& box : automation::MessageBoxes()) {
            if (box.text.starts_with("This timer appends its activity log to\n")) continue;
            EXPECT_EQ(box.text, "Could not read entire file.");
            ++reports;
        }
        EXPECT_EQ(reports, bytes.size() < 656 ? 1u : 0u);

        ShowWindow(MainWindow, SW_SHOWNORMAL);
        InvalidateRect(MainWindow, NULL, TRUE);
        UpdateWindow(MainWindow);

        HCONV conv = client_.Connect(Topic(file).c_str());
        ASSERT_NE(conv, 0u);
        for (const char* item : {"Total", "Time"}) {
            std::optional<std::string> text = client_.Request(conv, item);
            ASSERT_TRUE(text.has_value()) << item;
            EXPECT_EQ(text->find('\0'), text->size() - 1) << item << " is not one text with its zero byte";
        }
        DdeDisconnect(conv);

        DestroyWindow(MainWindow);
        Pump();
        EXPECT_TRUE(Quit());
        ResetDdeServer();
    }

    DdeClient client_;
};

TEST_F(GarbageFiles, EveryLengthOfRandomBytes) {
    std::mt19937 random(656);
    for (size_t length = 0; length <= 700; ++length) {
        SCOPED_TRACE("length " + std::to_string(length));
        std::string bytes(length, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        StartOn(bytes);
        if (HasFatalFailure()) return;
    }
}

// Records that are whole but hold what this program never stores.
TEST_F(GarbageFiles, RecordsOfImpossibleValues) {
    struct Case {
        const char* what;
        void (*spoil)(TimerRecord&);
    };
    const Case cases[] = {
        {"all bits set", [](TimerRecord& r) { std::memset(&r, 0xFF, sizeof r); }},
        {"all zero", [](TimerRecord& r) { std::memset(&r, 0, sizeof r); }},
        {"running at the fastest tick with huge amounts",
         [](TimerRecord& r) {
             r.Running = 1;
             r.Frequency = 0;
             r.StartTime = INT32_MIN;
             r.Elapsed = INT32_MAX;
             r.HourlyRate = 1e308;
             r.AddIn = -1e308;
         }},
        {"not-a-number amounts",
         [](TimerRecord& r) {
             r.HourlyRate = std::numeric_limits<double>::quiet_NaN();
             r.AddIn = std::numeric_limits<double>::infinity();
             r.InitialValue = -std::numeric_limits<double>::infinity();
         }},
        {"texts without their zero byte",
         [](TimerRecord& r) {
             std::memset(r.Title, 'T', sizeof r.Title);
             std::memset(r.LogFileName, 'L', sizeof r.LogFileName);
             std::memset(r.Task, '\xC3', sizeof r.Task);  // each one starts a character that never ends
         }},
        {"placement off every screen",
         [](TimerRecord& r) {
             r.WindowX = -32768;
             r.WindowY = 32767;
             r.WindowWidth = -5;
             r.WindowHeight = 0x7FFF0005;
             r.ShowCommand = 9;
             r.AlwaysOnTop = -1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TimerRecord record = DefaultRecord();
        c.spoil(record);
        StartOn(Image(record));
        if (HasFatalFailure()) return;
    }
}

// A placement far larger than the desktop would take gigabytes of backing store: the
// window is kept to what a maximized one gets.
TEST_F(GarbageFiles, HugePlacementIsKeptToTheDesktop) {
    TimerRecord record = DefaultRecord();
    record.WindowWidth = 32767;
    record.WindowHeight = 32767;
    record.ShowCommand = SW_SHOWNORMAL;
    const std::string file = Path("huge.KBX");
    WriteBytes(file, Image(record));
    Start(file);
    RECT placed, maximized;
    GetClientRect(MainWindow, &placed);
    ShowWindow(MainWindow, SW_SHOWMAXIMIZED);
    Pump();
    GetClientRect(MainWindow, &maximized);
    EXPECT_GT(placed.right, 0);
    EXPECT_LE(placed.right, maximized.right);
    EXPECT_LE(placed.bottom, maximized.bottom);
}

}  // namespace
