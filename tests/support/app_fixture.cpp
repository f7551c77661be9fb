/*
 * Runs the real program inside the test process and puts its global state back between tests.
 * SetUp makes a private folder, points the configuration there and resets flags, clock and
 * recorded events. Start then launches the program, and Pump delivers its messages until the queue
 * is empty or WM_QUIT sets quit_. TearDown destroys a window that is still open before it removes
 * the folder. The other helpers turn files into records and back, or look up what the automation
 * layer recorded.
 */
#include "support/app_fixture.h"

#include "dde/binding.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
// Kept outside the fixture because gtest builds a new TimerApp for each test, while the window
// class stays registered for the whole process.
bool classRegistered = false;

HDDEDATA CALLBACK IgnoreAll(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD) { return 0; }
}  // namespace

// Failures come back as text ("no DDEML", "no conversation", "no data"), so a comparison in a test
// shows which step failed. The topic is upper-cased here, and callers can pass the file's path as
// it is.
std::string RequestItem(std::string topic, const char* item) {
    std::transform(topic.begin(), topic.end(), topic.begin(), [](unsigned char c) { return std::toupper(c); });
    DWORD client = 0;
    if (DdeInitialize(&client, IgnoreAll, 0, 0) != DMLERR_NO_ERROR) return "no DDEML";
    HSZ service = DdeCreateStringHandle(client, "KBX", CP_WINANSI);
    HSZ hszTopic = DdeCreateStringHandle(client, topic.c_str(), CP_WINANSI);
    HSZ hszItem = DdeCreateStringHandle(client, item, CP_WINANSI);
    std::string text = "no conversation";
    if (HCONV conv = DdeConnect(client, service, hszTopic, nullptr)) {
        HDDEDATA data = DdeClientTransaction(nullptr, 0, conv, hszItem, CF_TEXT, XTYP_REQUEST, 5000, nullptr);
        text = "no data";
        if (data) {
            // The buffer starts zeroed and at most 63 bytes are copied into it, so the text ends
            // in a zero byte even when the item is longer.
            char buffer[64] = {};
            DdeGetData(data, reinterpret_cast<LPBYTE>(buffer), sizeof buffer - 1, 0);
            text = buffer;
            DdeFreeDataHandle(data);
        }
        DdeDisconnect(conv);
    }
    DdeFreeStringHandle(client, service);
    DdeFreeStringHandle(client, hszTopic);
    DdeFreeStringHandle(client, hszItem);
    DdeUninitialize(client);
    return text;
}

void TimerApp::SetUp() {
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a string
    // literal.
    char folder[] = "/tmp/kbx-app-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    quit_ = false;
    // Trusted log paths are the test's own, never the user's.
    setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
    // Every test is a run of its own: the flags that a run starts with.
    Modified = 0;
    HelpUsed = 0;
    DdeFirstUse = 1;
    automation::SetClock(kClock);
    automation::ClearMessageBoxes();
    automation::ClearFileDialogs();
    automation::ClearPaints();
    automation::ClearStartedPrograms();
}

void TimerApp::TearDown() {
    if (!quit_ && IsWindow(MainWindow)) {
        // Ends the window the way its destruction does, without the close questions.
        DestroyWindow(MainWindow);
        // Takes the quit message off the queue here. Left behind, it would end the first Pump of
        // the next test.
        Pump();
    }
    MainWindow = NULL;
    // A handler still queued means that the dialog the test expected never opened.
    EXPECT_EQ(automation::DropDialogHandlers(), 0) << "a dialog handler never ran";
    automation::AnswerMessageBoxes({});
    automation::AnswerFileDialogs({});
    automation::UseRealClock();
    std::filesystem::remove_all(folder_);
}

void TimerApp::Start(const std::string& cmdLine, int cmdShow) {
    quit_ = false;
    // StartProgram gets a writable, zero-terminated copy, so the caller's string stays untouched.
    std::vector<char> line(cmdLine.begin(), cmdLine.end());
    line.push_back('\0');
    // One process runs every test: after the first, the class is there, as a copy that
    // ran before leaves it.
    HINSTANCE previous = classRegistered ? reinterpret_cast<HINSTANCE>(1) : NULL;
    ASSERT_TRUE(StartProgram(NULL, previous, line.data(), cmdShow));
    classRegistered = true;
    Pump();
}

// The queue is drained before the time is checked, so Pump(0) still delivers what is pending, and
// Pump(50) keeps polling about every millisecond until 50 ms of real time have passed. Once quit_
// is set, further calls deliver nothing until Start clears it.
void TimerApp::Pump(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        MSG msg;
        while (!quit_ && PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit_ = true;
                EXPECT_EQ(msg.wParam, 0u);
                break;
            }
            DeliverMessage(&msg);
        }
        if (quit_ || std::chrono::steady_clock::now() >= end) return;
        usleep(1000);
    }
}

void TimerApp::Command(WPARAM id) {
    PostMessage(MainWindow, WM_COMMAND, id, 0);
    Pump();
}

std::string TimerApp::Path(const std::string& name) const { return folder_ + "/" + name; }

// A file that cannot be opened reads as an empty string; use Exists to tell a missing file from an
// empty one.
std::string TimerApp::ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void TimerApp::WriteBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes have left its buffer
    // before the caller goes on.
    std::ofstream(path, std::ios::binary) << bytes;
}

bool TimerApp::Exists(const std::string& path) { return std::filesystem::exists(path); }

TimerRecord TimerApp::RecordIn(const std::string& path) {
    std::string bytes = ReadBytes(path);
    TimerRecord record;
    // A short file leaves the rest of the record zero: with 100 bytes, only the first 100 are
    // filled.
    std::memset(&record, 0, sizeof record);
    std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
    return record;
}

std::string TimerApp::Image(const TimerRecord& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// InitTimerRecord works on the global Timer, so the current one is set aside and put back
// afterwards.
TimerRecord TimerApp::DefaultRecord() {
    TimerRecord saved = Timer;
    InitTimerRecord();
    TimerRecord defaults = Timer;
    Timer = saved;
    return defaults;
}

std::vector<std::string> TimerApp::MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : automation::MessageBoxes()) texts.push_back(box.text);
    return texts;
}

// Searches from the newest paint backwards and skips other windows. The result is null if the main
// window has not painted since the list was cleared, and it points into that list, so don't hold
// it across a clear.
const automation::PaintRecord* TimerApp::LastPaint() const {
    const auto& paints = automation::Paints();
    for (auto it = paints.rbegin(); it != paints.rend(); ++it)
        if (it->hwnd == MainWindow) return &*it;
    return nullptr;
}

UINT TimerApp::ArmedTickInterval() const {
    for (const auto& timer : automation::Timers(MainWindow))
        if (timer.id == TICK_TIMER) return timer.interval;
    return 0;
}
