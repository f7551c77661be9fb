// The order in which the queue hands out messages.
#include "support/wait.h"
#include "support/window_fixture.h"

namespace {

// Drives windows through SendMessage, PostMessage, PeekMessage and GetMessage and compares the
// recorded messages with the expected order. These three numbers lie above WM_USER, so they cannot
// be confused with the system's own messages in the record. Where a test sets `answer`, the lambda
// supplies the window's reply, and an empty optional means it has none to give. A sent message is
// checked straight after the call, a posted one only once a loop has run.
constexpr UINT kFirst = WM_USER + 1, kSecond = WM_USER + 2, kNested = WM_USER + 3;

}  // namespace

TEST_F(WindowTest, SentMessageIsHandledBeforeSendReturnsAndNestsInsideTheSender) {
    HWND w = MakeWindow();
    // The outer reply is built from the inner one: kNested gives 41, the kFirst branch adds 1, and
    // the sender must see 42. That sum needs the nested send to finish before the outer one
    // returns.
    answer = [](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == kFirst) {
            const LRESULT inner = SendMessage(hwnd, kNested, 0, 0);
            return inner + 1;
        }
        if (msg == kNested) return 41;
        return std::nullopt;
    };
    EXPECT_EQ(SendMessage(w, kFirst, 0, 0), 42);
    // kNested is answered first but recorded second, since the record follows arrival, not
    // completion.
    EXPECT_EQ(Order({kFirst, kNested}), (std::vector<UINT>{kFirst, kNested}));
}

TEST_F(WindowTest, PostedMessageWaitsForTheLoopAndKeepsItsOrder) {
    HWND w = MakeWindow();
    PostMessage(w, kFirst, 1, 2);
    PostMessage(w, kSecond, 3, 4);
    // A post only queues, and no loop has run yet, so the window must not have seen anything.
    EXPECT_TRUE(SeenOf(kFirst).empty());
    Pump();
    EXPECT_EQ(Order({kFirst, kSecond}), (std::vector<UINT>{kFirst, kSecond}));
    EXPECT_EQ(SeenOf(kSecond)[0].wParam, 3u);
    EXPECT_EQ(SeenOf(kSecond)[0].lParam, 4);
}

TEST_F(WindowTest, PaintAndTimerComeOnlyWhenNothingElseWaits) {
    HWND w = MakeWindow();
    ShowWindow(w, SW_SHOWNORMAL);
    Pump();
    SetTimer(w, 7, 0, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the timer is due
    // The timer and the paint are made ready before the posts. Plain arrival order would put them
    // in front, but kFirst and kSecond are expected first, then WM_PAINT, then WM_TIMER.
    InvalidateRect(w, nullptr, FALSE);
    PostMessage(w, kFirst, 0, 0);
    PostMessage(w, kSecond, 0, 0);
    MSG msg;
    std::vector<UINT> order;
    // The limit of four is needed because the timer falls due again and would keep the loop
    // supplied. Dispatching inside the loop matters too: a paint request stays pending until the
    // window has handled it.
    for (int i = 0; i < 4 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        order.push_back(msg.message);
        DispatchMessage(&msg);
    }
    KillTimer(w, 7);
    EXPECT_EQ(order, (std::vector<UINT>{kFirst, kSecond, static_cast<UINT>(WM_PAINT), static_cast<UINT>(WM_TIMER)}));
}

TEST_F(WindowTest, PeekWithoutRemovingLeavesTheMessage) {
    HWND w = MakeWindow();
    PostMessage(w, kFirst, 5, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, kFirst);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 5u);
    // The second peek removed the only message, so a third must find nothing.
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, GetMessageEndsAtTheQuitMessageWithItsCode) {
    HWND w = MakeWindow();
    PostMessage(w, kFirst, 0, 0);
    answer = [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == kFirst) PostQuitMessage(3);
        return std::nullopt;
    };
    MSG msg;
    int dispatched = 0;
    // GetMessage returns zero for WM_QUIT, which ends the loop before the counter moves. Only
    // kFirst is counted, and `msg` still holds the quit message with the exit code 3 in wParam.
    while (GetMessage(&msg, nullptr, 0, 0)) {
        DispatchMessage(&msg);
        ++dispatched;
    }
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_EQ(dispatched, 1);
}

TEST_F(WindowTest, MessagesPostedBeforeTheQuitMessageComeFirst) {
    HWND w = MakeWindow();
    PostMessage(w, kFirst, 0, 0);
    PostMessage(w, kSecond, 0, 0);
    PostQuitMessage(4);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    EXPECT_EQ(msg.wParam, 4u);
    EXPECT_EQ(Order({kFirst, kSecond}), (std::vector<UINT>{kFirst, kSecond}));
}

TEST_F(WindowTest, KeyDownIsFollowedByItsCharacterBeforeTheKeyUp) {
    HWND w = MakeWindow();
    ShowWindow(w, SW_SHOWNORMAL);
    Pump();
    Forget();
    automation::PressKey(w, 'K');
    automation::PressKey(w, 'K', automation::kAlt);
    Pump();
    // Alt going down gives a WM_SYSKEYDOWN of its own but no character, hence two of them before
    // the single WM_SYSCHAR. WM_SYSKEYUP is not in the filter, so its absence here says nothing.
    EXPECT_EQ(Order({WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSCHAR}),
              (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR}));
    ASSERT_EQ(SeenOf(WM_CHAR).size(), 1u);
    // 'K' names the key; with no Shift held the character is the small letter.
    EXPECT_EQ(SeenOf(WM_CHAR)[0].wParam, static_cast<WPARAM>('k'));
    ASSERT_EQ(SeenOf(WM_SYSCHAR).size(), 1u);
    EXPECT_EQ(SeenOf(WM_SYSCHAR)[0].wParam, static_cast<WPARAM>('k'));
}

TEST_F(WindowTest, MessagesOfADestroyedWindowAreDropped) {
    HWND w = MakeWindow();
    HWND marker = MakeWindow();
    PostMessage(w, kFirst, 0, 0);
    SetTimer(w, 1, 0, nullptr);
    DestroyWindow(w);
    std::erase(windows, w);
    // Posted and armed after the dropped ones: once they have come, those would have too.
    PostMessage(marker, kSecond, 0, 0);
    SetTimer(marker, 1, 0, nullptr);
    // Clears what the destruction itself recorded for `w`, which would otherwise trip the check at
    // the end. The post and the timer of `marker` are still to be fetched.
    Forget();
    ASSERT_TRUE(WaitUntil([&] {
        Pump();
        return !SeenOf(kSecond).empty() && !SeenOf(WM_TIMER).empty();
    }));
    KillTimer(marker, 1);
    for (const Seen& s : seen) EXPECT_NE(s.hwnd, w) << "message " << s.message;
    EXPECT_TRUE(automation::Timers(w).empty());
}
