// The panel icon as the program fills it, through a recording peer: the icon and the
// menu follow the state, the tip the title and the figures, and the icon's events are
// the window's own commands.
#include "driver/notify_icon.h"
#include "res/embedded.h"
#include "support/app_fixture.h"

namespace {

using win16::driver::NotifyIconEvents;
using win16::driver::NotifyMenuEntry;

struct Panel {
    int alive = 0;
    const unsigned char* largest = nullptr;  // the first drawing handed over
    std::string tip;
    std::string title;
    std::vector<NotifyMenuEntry> menu;
    NotifyIconEvents* events = nullptr;
} panel;

class RecordingPeer final : public win16::driver::NotifyIconPeer {
public:
    explicit RecordingPeer(NotifyIconEvents& events) {
        panel.events = &events;
        ++panel.alive;
    }
    ~RecordingPeer() override { --panel.alive; }
    void SetPictures(const std::vector<std::span<const unsigned char>>& pngs) override {
        panel.largest = pngs.empty() ? nullptr : pngs[0].data();
    }
    void SetTip(const std::string& utf8) override { panel.tip = utf8; }
    void SetTitle(const std::string& utf8) override { panel.title = utf8; }
    void SetMenu(const std::vector<NotifyMenuEntry>& entries) override { panel.menu = entries; }
    void Show() override {}
};

class Tray : public TimerApp {
protected:
    void SetUp() override {
        TimerApp::SetUp();
        panel = Panel{};
        win16::driver::InstallNotifyIconFactory(
            [](NotifyIconEvents& events) -> std::unique_ptr<win16::driver::NotifyIconPeer> {
                return std::make_unique<RecordingPeer>(events);
            });
    }
    void TearDown() override {
        TimerApp::TearDown();
        win16::driver::InstallNotifyIconFactory(nullptr);
    }
    // A stopped timer at 36.00 an hour with this title, one tick a second.
    void StartTitled(const char* title) {
        TimerRecord record = DefaultRecord();
        record.HourlyRate = 36.0;
        std::snprintf(record.Title, sizeof record.Title, "%s", title);
        file = Path("job.KBX");
        WriteBytes(file, Image(record));
        Start(file);
    }
    std::string file;
};

TEST_F(Tray, IconMenuAndTipFollowStartAndStop) {
    StartTitled("Design");
    ASSERT_EQ(panel.alive, 1);
    EXPECT_EQ(panel.tip, "Design\n00:00:00  $0.00");
    EXPECT_EQ(panel.largest, KbxIcon256);
    std::vector<std::string> labels;
    for (const NotifyMenuEntry& e : panel.menu) labels.push_back(e.separator ? "-" : e.text);
    EXPECT_EQ(labels, (std::vector<std::string>{"Design", "-", "&Start", "&Copy", "S&how", "-", "E&xit"}));
    EXPECT_TRUE(panel.menu[0].grayed) << "the timer's name is no command";

    Command(IDC_START);
    EXPECT_EQ(panel.largest, KbxRunningIcon256);
    EXPECT_EQ(panel.menu[2].text, "S&top");
    automation::AdvanceClock(100);
    SendMessage(MainWindow, WM_TIMER, TICK_TIMER, 0);  // one tick, the window minimized or not
    EXPECT_EQ(panel.tip, "Design\n00:01:40  $1.00");

    Command(IDC_STOP);
    EXPECT_EQ(panel.largest, KbxIcon256);
    EXPECT_EQ(panel.menu[2].text, "&Start");
    EXPECT_EQ(panel.tip, "Design\n00:01:40  $1.00");
}

TEST_F(Tray, UntitledTimerIsNamedByTheProgram) {
    Start("");
    EXPECT_EQ(panel.tip, "Kobaltix\n00:00:00  $0.00");
    EXPECT_EQ(panel.menu[0].text, "Kobaltix");
    EXPECT_EQ(panel.title, "Kobaltix");
}

// Without a title the panel and the menu name the timer by its file; an "&" is shown as
// it stands.
TEST_F(Tray, ThePanelAndTheMenuNameTheTimer) {
    StartTitled("");
    EXPECT_EQ(panel.menu[0].text, "job.KBX");
    EXPECT_EQ(panel.title, "job.KBX");
    EXPECT_EQ(panel.tip, "job.KBX\n00:00:00  $0.00") << "the tip names it as the panel does";
    std::snprintf(Timer.Title, sizeof Timer.Title, "%s", "R&D");
    UpdateTrayIcon(MainWindow);
    EXPECT_EQ(panel.menu[0].text, "R&&D");
    EXPECT_EQ(panel.title, "R&D");
}

TEST_F(Tray, MenuChoicesAreTheWindowsCommandsAndExitRemovesTheIcon) {
    StartTitled("Design");
    panel.events->Chosen(IDM_STARTSTOP);
    Pump();
    EXPECT_EQ(RecordIn(file).Running, 1);  // saved, as the toggle key saves
    panel.events->Chosen(IDM_STARTSTOP);
    Pump();
    EXPECT_EQ(RecordIn(file).Running, 0);

    ShowWindow(MainWindow, SW_MINIMIZE);
    Pump();
    ASSERT_TRUE(IsIconic(MainWindow));
    panel.events->Clicked();
    Pump();
    EXPECT_FALSE(IsIconic(MainWindow));

    panel.events->Chosen(IDM_EXIT);
    Pump();
    EXPECT_TRUE(Quit());
    EXPECT_EQ(panel.alive, 0);
}

}  // namespace
