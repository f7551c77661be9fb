// The window rules of the platform against a driver of the test's own, which reports
// exactly what each case says the desktop did: when a frame hears its size, what a
// button's messages show, when two presses make a double-click, what a message box
// answers.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver/window.h"
#include "win16.h"

namespace {

using win16::driver::NativeInput;
using win16::driver::PeerRequest;
using win16::driver::WindowEvents;

class FakePeer final : public win16::driver::WindowPeer {
public:
    FakePeer(const PeerRequest& made, WindowEvents& reported)
        : request(made),
          events(reported),
          rect{request.x, request.y, request.x + request.width, request.y + request.height} {}

    void Detach() override {}
    void SetText(const std::string&) override {}
    void SetEnabled(bool) override {}
    bool IsEnabled() const override { return true; }
    // As the toolkit does, the frame tells its size as it is shown.
    void Show(int cmdShow) override;
    bool IsShown() const override { return shown; }
    void Move(int x, int y, int width, int height) override { rect = RECT{x, y, x + width, y + height}; }
    RECT WindowRect() const override { return rect; }
    RECT ClientRect() const override { return RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top}; }
    POINT ClientOrigin() const override { return POINT{rect.left, rect.top}; }
    void Focus() override {}
    void BringToTop() override {}
    void Invalidate() override {}
    void SetDefaultLook(bool isDefault) override { defaultLook = isDefault; }

    PeerRequest request;
    WindowEvents& events;
    RECT rect;
    bool shown = false;
    bool defaultLook = false;
};

class FakeInput final : public NativeInput {
public:
    void Deliver() override {}
    std::string Characters() const override { return {}; }
    unsigned Modifiers() const override { return 0; }
    void Append(NativeInput&) override { ++appended; }
    void Retarget(win16::driver::WindowPeer& peer) override { target = &peer; }
    int appended = 0;
    win16::driver::WindowPeer* target = nullptr;
};

std::map<HWND, FakePeer*> peers;
std::vector<MSG> sent;
// What the user does with a message box once it shows.
std::function<void(FakePeer&)> boxShown;

void FakePeer::Show(int cmdShow) {
    shown = cmdShow != SW_HIDE;
    if (shown) events.Resized(true);
    if (shown && request.kind == win16::driver::PeerKind::MessageBox && boxShown) boxShown(*this);
}

std::unique_ptr<win16::driver::WindowPeer> MakeFake(const PeerRequest& request, WindowEvents& events) {
    auto peer = std::make_unique<FakePeer>(request, events);
    peers[request.hwnd] = peer.get();
    return peer;
}

LRESULT CALLBACK Record(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    sent.push_back(MSG{hwnd, msg, wParam, lParam, 0, {0, 0}});
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

constexpr const char* kPlain = "PEERPLAIN";
constexpr const char* kDoubleClicks = "PEERDBLCLKS";

class PeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        win16::driver::InstallWindowPeerFactory(MakeFake);
        static const bool registered = [] {
            for (const auto& [name, style] : {std::pair{kPlain, 0u}, std::pair{kDoubleClicks, UINT{CS_DBLCLKS}}}) {
                WNDCLASS wc{};
                wc.style = style;
                wc.lpfnWndProc = Record;
                wc.lpszClassName = name;
                if (!RegisterClass(&wc)) return false;
            }
            return true;
        }();
        ASSERT_TRUE(registered);
    }
    void TearDown() override {
        for (HWND w : windows) DestroyWindow(w);
        peers.clear();
        sent.clear();
        boxShown = nullptr;
    }

    HWND Frame(const char* cls = kPlain) {
        const HWND w = CreateWindow(cls, "", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, nullptr, nullptr, nullptr, nullptr);
        windows.push_back(w);
        return w;
    }

    static std::vector<MSG> SentOf(UINT message) {
        std::vector<MSG> out;
        for (const MSG& m : sent)
            if (m.message == message) out.push_back(m);
        return out;
    }

    std::vector<HWND> windows;
};

TEST_F(PeerTest, AFrameHearsItsSizeAsItIsFirstShownThenOnlyItsChanges) {
    const HWND w = Frame();
    ASSERT_TRUE(w);
    FakePeer& peer = *peers.at(w);
    peer.events.Resized(false);
    EXPECT_TRUE(SentOf(WM_SIZE).empty()) << "told before it was shown";

    ShowWindow(w, SW_SHOWNORMAL);
    ASSERT_EQ(SentOf(WM_SIZE).size(), 1u);
    EXPECT_EQ(SentOf(WM_SIZE)[0].lParam, MAKELPARAM(300, 200));

    ShowWindow(w, SW_SHOWNORMAL);
    peer.events.Resized(false);
    EXPECT_EQ(SentOf(WM_SIZE).size(), 1u) << "told again with nothing changed";

    MoveWindow(w, 10, 20, 400, 250, TRUE);
    peer.events.Resized(false);
    ASSERT_EQ(SentOf(WM_SIZE).size(), 2u);
    EXPECT_EQ(SentOf(WM_SIZE)[1].lParam, MAKELPARAM(400, 250));
}

TEST_F(PeerTest, APushButtonShowsTheDefaultLookItsStyleIsGivenAndTellsItsClicks) {
    const HWND w = Frame();
    const HWND button = CreateWindow("BUTTON", "OK", WS_CHILD | BS_PUSHBUTTON, 0, 0, 80, 24, w,
                                     reinterpret_cast<HMENU>(intptr_t{7}), nullptr, nullptr);
    ASSERT_TRUE(button);
    FakePeer& peer = *peers.at(button);
    SendMessage(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_TRUE(peer.defaultLook);
    SendMessage(button, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    EXPECT_FALSE(peer.defaultLook);

    peer.events.Clicked();
    ASSERT_EQ(SentOf(WM_COMMAND).size(), 1u);
    EXPECT_EQ(SentOf(WM_COMMAND)[0].wParam, WPARAM{7});
    EXPECT_EQ(HIWORD(static_cast<DWORD>(SentOf(WM_COMMAND)[0].lParam)), BN_CLICKED);
}

// The toolkit reports the second press of a double-click, then the double-click.
TEST_F(PeerTest, TwoPressesMakeADoubleClickOnlyForAClassThatAsksForIt) {
    struct Case {
        const char* cls;
        UINT expected;
    };
    for (const Case c : {Case{kPlain, WM_LBUTTONDOWN}, Case{kDoubleClicks, WM_LBUTTONDBLCLK}}) {
        const HWND w = Frame(c.cls);
        WindowEvents& events = peers.at(w)->events;
        auto press = std::make_shared<FakeInput>();
        events.Input(MSG{w, WM_LBUTTONDOWN, MK_LBUTTON, 0, 500, {0, 0}}, press);
        events.Input(MSG{w, WM_LBUTTONDBLCLK, MK_LBUTTON, 0, 500, {0, 0}}, std::make_shared<FakeInput>());

        std::vector<UINT> queued;
        MSG msg;
        while (PeekMessage(&msg, w, 0, 0, PM_REMOVE)) queued.push_back(msg.message);
        EXPECT_EQ(queued, std::vector<UINT>{c.expected}) << c.cls;
        // The press hands the widget the whole double-click when it is delivered.
        EXPECT_EQ(press->appended, c.expected == WM_LBUTTONDBLCLK ? 1 : 0) << c.cls;
    }
}

// A box ends with the button pressed; one that goes without a button (its owner
// destroyed, the desktop closed it) answers as Escape would, or 0 where Escape presses
// nothing.
TEST_F(PeerTest, AMessageBoxAnswersWithItsButtonOrAsEscapeWouldWhenItGoes) {
    struct Case {
        const char* name;
        UINT style;
        int pressed;  // 0: the box goes unanswered
        std::vector<int> offered;
        int expected;
    };
    const Case cases[] = {
        {"Pressed", MB_RETRYCANCEL, IDRETRY, {IDRETRY, IDCANCEL}, IDRETRY},
        {"GoneWithCancel", MB_YESNOCANCEL, 0, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
        {"GoneLoneOk", MB_OK, 0, {IDOK}, IDOK},
        {"GoneYesNo", MB_YESNO, 0, {IDYES, IDNO}, 0},
        {"GoneYesNoDefaultNo", MB_YESNO | MB_DEFBUTTON2, 0, {IDYES, IDNO}, IDNO},
        {"GoneAbortRetryIgnore", MB_ABORTRETRYIGNORE, 0, {IDABORT, IDRETRY, IDIGNORE}, 0},
    };
    for (const Case& c : cases) {
        std::vector<int> offered;
        boxShown = [&](FakePeer& box) {
            for (const auto& b : box.request.buttons) offered.push_back(b.answer);
            if (c.pressed)
                box.events.Answered(c.pressed);
            else
                box.shown = false;
        };
        EXPECT_EQ(MessageBox(nullptr, "text", "caption", c.style), c.expected) << c.name;
        EXPECT_EQ(offered, c.offered) << c.name;
    }
}

// A box stands in front of its owner's top-level window and holds it off; a task-modal
// one holds off every window, a system-modal one stays in front of the whole desktop.
TEST_F(PeerTest, AMessageBoxStandsBeforeItsOwnersWindowAsItsStyleSays) {
    struct Case {
        const char* name;
        bool owned;
        UINT style;
        win16::driver::BoxModality modality;
        bool aboveAll;
    };
    using win16::driver::BoxModality;
    const Case cases[] = {
        {"Unowned", false, MB_OK, BoxModality::None, false},
        {"Owned", true, MB_OK, BoxModality::Owner, false},
        {"TaskModal", false, MB_OK | MB_TASKMODAL, BoxModality::All, false},
        {"SystemModal", true, MB_OK | MB_SYSTEMMODAL, BoxModality::All, true},
    };
    const HWND frame = Frame();
    const HWND button = CreateWindow("BUTTON", "OK", WS_CHILD | BS_PUSHBUTTON, 0, 0, 80, 24, frame,
                                     reinterpret_cast<HMENU>(intptr_t{7}), nullptr, nullptr);
    ASSERT_TRUE(button);
    for (const Case& c : cases) {
        PeerRequest seen;
        boxShown = [&](FakePeer& box) {
            seen = box.request;
            box.events.Answered(IDOK);
        };
        EXPECT_EQ(MessageBox(c.owned ? button : nullptr, "text", "caption", c.style), IDOK) << c.name;
        EXPECT_EQ(seen.owner, c.owned ? frame : nullptr) << c.name;
        EXPECT_EQ(seen.modality, c.modality) << c.name;
        EXPECT_EQ(seen.aboveAll, c.aboveAll) << c.name;
        EXPECT_EQ(seen.text, "caption") << c.name;
        EXPECT_EQ(seen.message, "text") << c.name;
    }
}

}  // namespace

// Keys typed ahead of the program go where the focus is when it takes them: a key that
// went to the focus of its time follows the focus the program moved meanwhile (a Tab
// taken after the next key was typed); a key for a window without the focus stays its.
TEST_F(PeerTest, AKeyTypedAheadGoesWhereTheFocusIsWhenTheProgramTakesIt) {
    const HWND w = Frame();
    const HWND first = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, w, nullptr, nullptr, nullptr);
    const HWND second = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE, 0, 30, 50, 20, w, nullptr, nullptr, nullptr);
    ASSERT_TRUE(first && second);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }

    SetFocus(first);
    auto typedAhead = std::make_shared<FakeInput>();
    peers.at(first)->events.Input(MSG{first, WM_KEYDOWN, '8', 0, 700, {0, 0}}, typedAhead);
    auto elsewhere = std::make_shared<FakeInput>();
    peers.at(w)->events.Input(MSG{w, WM_KEYDOWN, '9', 0, 701, {0, 0}}, elsewhere);
    SetFocus(second);  // the Tab, taken by the program after the keys were typed

    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_EQ(m.hwnd, second);
    EXPECT_EQ(m.wParam, WPARAM{'8'});
    EXPECT_EQ(typedAhead->target, peers.at(second));
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_EQ(m.hwnd, w);
    EXPECT_EQ(elsewhere->target, nullptr);
}
