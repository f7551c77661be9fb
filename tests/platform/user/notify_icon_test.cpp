// Panel icons through a recording peer: what reaches the driver, and what the driver's
// clicks and menu choices become for the window.
#include "driver/notify_icon.h"
#include "support/window_fixture.h"

namespace {

using win16::driver::NotifyIconEvents;
using win16::driver::NotifyMenuEntry;

// Each setter adds one to its counter and keeps the last value it was given, so a test can tell a
// repeated call with the same value from no call.
struct PeerLog {
    int pictures = 0, tips = 0, titles = 0, menus = 0, shown = 0, alive = 0;
    size_t pictureCount = 0;
    std::string tip, title;
    std::vector<NotifyMenuEntry> menu;
    // Points at the receiver given to the latest peer and is not cleared when that peer is
    // destroyed, so use it only while the icon is added.
    NotifyIconEvents* events = nullptr;
};
PeerLog peerLog;

class RecordingPeer final : public win16::driver::NotifyIconPeer {
public:
    explicit RecordingPeer(NotifyIconEvents& events) {
        peerLog.events = &events;
        ++peerLog.alive;
    }
    // The count going down shows that deleting an icon destroys its peer. The log is global, so a
    // peer that outlived its test would take one off a later test's count.
    ~RecordingPeer() override { --peerLog.alive; }
    void SetPictures(const std::vector<std::span<const unsigned char>>& pngs) override {
        ++peerLog.pictures;
        peerLog.pictureCount = pngs.size();
    }
    void SetTip(const std::string& utf8) override {
        ++peerLog.tips;
        peerLog.tip = utf8;
    }
    void SetTitle(const std::string& utf8) override {
        ++peerLog.titles;
        peerLog.title = utf8;
    }
    void SetMenu(const std::vector<NotifyMenuEntry>& entries) override {
        ++peerLog.menus;
        peerLog.menu = entries;
    }
    void Show() override { ++peerLog.shown; }
};

class NotifyIconTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        peerLog = PeerLog{};
        win16::driver::InstallNotifyIconFactory(
            [](NotifyIconEvents& events) -> std::unique_ptr<win16::driver::NotifyIconPeer> {
                return std::make_unique<RecordingPeer>(events);
            });
    }
    void TearDown() override {
        win16::driver::InstallNotifyIconFactory(nullptr);
        WindowTest::TearDown();
    }

    // Describes icon 7 of the window with every field the tests use flagged. It refers to the
    // fixture's own menu array, so an edit to menu[0] is picked up by the next NIM_MODIFY with the
    // same structure.
    NOTIFYICON Icon(HWND w, LPCSTR tip) {
        return NOTIFYICON{
            w,    7, NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_MENU | NIF_TITLE, WM_USER + 5, LoadIcon(nullptr, "TESTICON"),
            tip,  menu, 3, "Job"};
    }

    MenuResourceItem menu[3] = {{0, 301, "&Start"}, {MF_SEPARATOR, 0, ""}, {MF_GRAYED, 2004, "E&xit"}};
};

TEST_F(NotifyIconTest, ActionsAnswerForTheIconTheyName) {
    HWND w = MakeWindow();
    NOTIFYICON icon = Icon(w, "tip");
    NOTIFYICON stranger = Icon(nullptr, "tip");
    struct Case {
        const char* what;
        UINT action;
        const NOTIFYICON* icon;
        BOOL result;
        int alive;
    };
    // The rows run in order on one window and build on each other: "add again" is refused because
    // "add" succeeded, and the count of 1 shows that no second peer was made. Moving a row changes
    // what it should answer.
    const Case cases[] = {
        {"modify before add", NIM_MODIFY, &icon, FALSE, 0},
        {"delete before add", NIM_DELETE, &icon, FALSE, 0},
        {"add for no window", NIM_ADD, &stranger, FALSE, 0},
        {"add", NIM_ADD, &icon, TRUE, 1},
        {"add again", NIM_ADD, &icon, FALSE, 1},
        {"modify", NIM_MODIFY, &icon, TRUE, 1},
        {"unknown action", 99, &icon, FALSE, 1},
        {"delete", NIM_DELETE, &icon, TRUE, 0},
        {"delete again", NIM_DELETE, &icon, FALSE, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NotifyIcon(c.action, c.icon), c.result) << c.what;
        EXPECT_EQ(peerLog.alive, c.alive) << c.what;
    }
    EXPECT_EQ(NotifyIcon(NIM_ADD, nullptr), FALSE);
}

// A tip refreshed at every tick with the same figures must cost the bus nothing.
TEST_F(NotifyIconTest, OnlyWhatChangedReachesThePeer) {
    HWND w = MakeWindow();
    NOTIFYICON icon = Icon(w, "Job\n00:00:01");
    ASSERT_TRUE(NotifyIcon(NIM_ADD, &icon));
    EXPECT_EQ(peerLog.shown, 1);
    EXPECT_EQ(peerLog.tip, "Job\n00:00:01");
    EXPECT_EQ(peerLog.title, "Job");
    EXPECT_GT(peerLog.pictureCount, 0u);
    // A copy of the counts after the add. The checks below compare against it, so they hold
    // however many calls the add itself took.
    const PeerLog added = peerLog;

    ASSERT_TRUE(NotifyIcon(NIM_MODIFY, &icon));
    EXPECT_EQ(peerLog.tips, added.tips);
    EXPECT_EQ(peerLog.titles, added.titles);
    EXPECT_EQ(peerLog.pictures, added.pictures);
    EXPECT_EQ(peerLog.menus, added.menus);

    // The flags are the same as in the modify before, so it is the new values that cause the
    // calls. One changed item text sends the whole menu again, once.
    icon.tip = "Job\n00:00:02";
    menu[0].text = "S&top";
    ASSERT_TRUE(NotifyIcon(NIM_MODIFY, &icon));
    EXPECT_EQ(peerLog.tips, added.tips + 1);
    EXPECT_EQ(peerLog.tip, "Job\n00:00:02");
    EXPECT_EQ(peerLog.menus, added.menus + 1);
    EXPECT_EQ(peerLog.menu[0].text, "S&top");
    EXPECT_EQ(peerLog.pictures, added.pictures);
    icon.title = "Job 2";
    ASSERT_TRUE(NotifyIcon(NIM_MODIFY, &icon));
    EXPECT_EQ(peerLog.titles, added.titles + 1);
    EXPECT_EQ(peerLog.title, "Job 2");

    // Bytes that are not UTF-8 travel decoded as Windows-1252; a field not flagged stays.
    icon.tip = "Caf\xe9";
    icon.flags = NIF_TIP;
    // With NIF_TIP alone set, this null must not be taken as a request to drop the picture; the
    // picture count below stays as it was.
    icon.icon = nullptr;
    ASSERT_TRUE(NotifyIcon(NIM_MODIFY, &icon));
    // Byte E9 is é in Windows-1252. At the end of a string it lacks the bytes UTF-8 needs after
    // it, so it is converted to C3 A9.
    EXPECT_EQ(peerLog.tip, "Caf\xc3\xa9");
    EXPECT_EQ(peerLog.pictures, added.pictures);
    EXPECT_EQ(NotifyIcon(NIM_DELETE, &icon), TRUE);
}

TEST_F(NotifyIconTest, ClicksAndChoicesComeToTheWindowAsItsOwnMessages) {
    HWND w = MakeWindow();
    NOTIFYICON icon = Icon(w, "tip");
    ASSERT_TRUE(NotifyIcon(NIM_ADD, &icon));
    ASSERT_NE(peerLog.events, nullptr);
    ASSERT_EQ(peerLog.menu.size(), 3u);
    EXPECT_TRUE(peerLog.menu[1].separator);
    EXPECT_TRUE(peerLog.menu[2].grayed);

    Forget();
    peerLog.events->Clicked();
    peerLog.events->Chosen(301);
    Pump();
    ASSERT_EQ(SeenOf(WM_USER + 5).size(), 1u);
    // A click arrives as the message the icon was added with, carrying the icon's id 7 in wParam
    // and the mouse message in lParam.
    EXPECT_EQ(SeenOf(WM_USER + 5)[0].wParam, 7u);
    EXPECT_EQ(SeenOf(WM_USER + 5)[0].lParam, WM_LBUTTONUP);
    ASSERT_EQ(SeenOf(WM_COMMAND).size(), 1u);
    EXPECT_EQ(SeenOf(WM_COMMAND)[0].wParam, 301u);

    // A grayed item, one the menu no longer holds, a separator, and any item while the
    // window is disabled (a dialog over it) send nothing.
    Forget();
    peerLog.events->Chosen(2004);
    peerLog.events->Chosen(9999);
    peerLog.events->Chosen(0);
    // Item 301 was delivered above, so the disabled window is the only reason left for it to send
    // nothing here.
    EnableWindow(w, FALSE);
    peerLog.events->Chosen(301);
    Pump();
    EXPECT_TRUE(SeenOf(WM_COMMAND).empty());
    EnableWindow(w, TRUE);
    EXPECT_EQ(NotifyIcon(NIM_DELETE, &icon), TRUE);
}

}  // namespace
