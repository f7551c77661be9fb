// Windows: creation and destruction, show states, geometry, text, enabling.
#include <QWidget>

#include "qt/widget_peer.h"
#include "support/window_fixture.h"
#include "testing/synthetic_input.h"

// Checks windows as a program sees them: a test acts through the window calls or simulated input,
// then reads back the state and the messages received. A simulated click waits in the queue, so
// tests pump before looking for its effect. Where only later messages matter, Forget first drops
// those of creation and showing. Three parameterised suites run one body over a table of show
// commands, texts and key loops.
TEST_F(WindowTest, FirstSizeComesAtShowBeforeThePaint) {
    HWND w = MakeWindow();
    ASSERT_NE(w, nullptr);
    RECT client;
    GetClientRect(w, &client);
    EXPECT_GT(client.right, 0) << "the client size is known right after creation";
    EXPECT_TRUE(SeenOf(WM_SIZE).empty());
    EXPECT_FALSE(automation::IsShown(w)) << "created hidden";
    ShowWindow(w, SW_SHOWNORMAL);
    UpdateWindow(w);
    // Only the first three entries are fixed; further sizes, moves or paints may follow.
    const auto order = Order({WM_SIZE, WM_MOVE, WM_PAINT});
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], static_cast<UINT>(WM_SIZE));
    EXPECT_EQ(order[1], static_cast<UINT>(WM_MOVE));
    EXPECT_EQ(order[2], static_cast<UINT>(WM_PAINT));
    const Seen size = SeenOf(WM_SIZE)[0];
    EXPECT_EQ(size.wParam, static_cast<WPARAM>(SIZE_RESTORED));
    // WM_SIZE packs the client width into the low word of lParam and the height into the high
    // word. Both must match what GetClientRect told while the window was still hidden, so a
    // program may lay itself out before the first show.
    EXPECT_EQ(LOWORD(size.lParam), client.right);
    EXPECT_EQ(HIWORD(size.lParam), client.bottom);
}

TEST_F(WindowTest, CreateFailsWhenCreationIsRefusedOrTheClassIsUnknown) {
    answer = [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // A reply of -1 to WM_CREATE refuses the window, and the creating call then returns null.
        return msg == WM_CREATE ? std::optional<LRESULT>(-1) : std::nullopt;
    };
    EXPECT_EQ(MakeWindow(), nullptr);
    windows.clear();
    // Taken back so that the next null can come only from the unknown class, not from a refused
    // WM_CREATE.
    answer = nullptr;
    EXPECT_EQ(CreateWindow("NOSUCH", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    WNDCLASS again{};
    again.lpfnWndProc = DefWindowProc;
    again.lpszClassName = "testwnd";
    EXPECT_EQ(RegisterClass(&again), 0) << "a class name is registered once";
}

TEST_F(WindowTest, ClickedButtonSendsItsIdentifierFromTheQueue) {
    HWND w = MakeWindow();
    ShowWindow(w, SW_SHOWNORMAL);
    HWND b = MakeButton(w, 101, "S&tart");
    EXPECT_EQ(GetParent(b), w);
    EXPECT_EQ(GetDlgCtrlID(b), 101);
    win16::qt::SendClick(b, -1, -1, false);
    EXPECT_TRUE(SeenOf(WM_COMMAND).empty()) << "the click waits in the queue";
    Pump();
    const auto commands = SeenOf(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    // The identifier fills wParam and the notification code sits in the high word of lParam. This
    // is the 16-bit packing; Win32 puts both into wParam.
    EXPECT_EQ(commands[0].wParam, 101u);
    EXPECT_EQ(HIWORD(commands[0].lParam), BN_CLICKED);
}

TEST_F(WindowTest, DisabledButtonIgnoresClicks) {
    HWND w = MakeWindow();
    ShowWindow(w, SW_SHOWNORMAL);
    HWND stop = MakeButton(w, 102, "S&top", WS_CHILD | WS_VISIBLE | WS_DISABLED);
    EXPECT_FALSE(IsWindowEnabled(stop));
    automation::Click(stop);
    Pump();
    EXPECT_TRUE(SeenOf(WM_COMMAND).empty());
    // EnableWindow returns the earlier state, nonzero if the window was disabled.
    EXPECT_TRUE(EnableWindow(stop, TRUE)) << "it was disabled";
    automation::Click(stop);
    Pump();
    // Exactly one command after two clicks shows that the first was dropped, not merely held back
    // until the button was enabled.
    EXPECT_EQ(SeenOf(WM_COMMAND).size(), 1u);
}

TEST_F(WindowTest, DestroyingFromTheButtonsOwnClickIsSafe) {
    HWND w = MakeWindow();
    ShowWindow(w, SW_SHOWNORMAL);
    HWND b = MakeButton(w, 101, "E&xit");
    answer = [](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // `hwnd` is the parent, so destroying it takes the button along while that button's click
        // is still being carried out.
        if (msg == WM_COMMAND) DestroyWindow(hwnd);
        return std::nullopt;
    };
    automation::Click(b);
    Pump();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(IsWindow(b));
}

TEST_F(WindowTest, DestroyTellsTheWindowThenItsChildren) {
    HWND w = MakeWindow();
    HWND b = MakeButton(w, 101, "S&tart");
    HWND c = MakeButton(w, 103, "&Copy");
    EXPECT_TRUE(DestroyWindow(w));
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(IsWindow(b));
    EXPECT_FALSE(IsWindow(c));
    // Three windows go, but the record holds a single WM_DESTROY, so those of the buttons do not
    // appear in it.
    EXPECT_EQ(SeenOf(WM_DESTROY).size(), 1u);
    // A handle that is already destroyed must be reported as a failure.
    EXPECT_FALSE(DestroyWindow(w));
    windows.clear();
}

TEST_F(WindowTest, CloseByDefaultDestroys) {
    HWND w = MakeWindow();
    SendMessage(w, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(w));
    windows.clear();
}

TEST_F(WindowTest, DoubleClickArrivesInClientCoordinatesForAClassThatAsks) {
    HWND w = MakeWindow();
    ShowWindow(w, SW_SHOWNORMAL);
    Pump();
    automation::DoubleClick(w, 40, 70);
    Pump();
    const auto dbl = SeenOf(WM_LBUTTONDBLCLK);
    ASSERT_EQ(dbl.size(), 1u);
    EXPECT_EQ(LOWORD(dbl[0].lParam), 40);
    EXPECT_EQ(HIWORD(dbl[0].lParam), 70);
    // The second press arrives as WM_LBUTTONDBLCLK in place of another WM_LBUTTONDOWN, so two
    // clicks give four messages with one plain press among them.
    EXPECT_EQ(Order({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
}

// One show command and the state it must lead to. A minimised window still counts as shown, so
// `shown` and `iconic` can both be true. `sizeKind` is compared only for shown windows; in the
// Hide row it has no effect.
struct ShowCase {
    const char* name;
    int command;
    bool shown, iconic, zoomed;
    WPARAM sizeKind;
};

class ShowTest : public WindowTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ShowTest, ShowCommandGivesItsState) {
    const ShowCase& c = GetParam();
    HWND w = MakeWindow();
    ShowWindow(w, c.command);
    Pump(20);
    EXPECT_EQ(automation::IsShown(w), c.shown);
    EXPECT_EQ(IsIconic(w) != FALSE, c.iconic);
    EXPECT_EQ(IsZoomed(w) != FALSE, c.zoomed);
    if (c.shown) {
        const auto sizes = SeenOf(WM_SIZE);
        ASSERT_FALSE(sizes.empty());
        // The last WM_SIZE counts, since others may precede it on the way to the final state.
        EXPECT_EQ(sizes.back().wParam, c.sizeKind);
        if (c.iconic) {
            // A minimised window has no client area, so width and height are both 0.
            EXPECT_EQ(sizes.back().lParam, 0);
        }
    }
}

// The lambda turns `name` into the test's suffix, so a name must be unique and consist of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Commands, ShowTest,
                         ::testing::Values(ShowCase{"Normal", SW_SHOWNORMAL, true, false, false, SIZE_RESTORED},
                                           ShowCase{"NoActivate", SW_SHOWNOACTIVATE, true, false, false, SIZE_RESTORED},
                                           ShowCase{"Minimized", SW_SHOWMINIMIZED, true, true, false, SIZE_MINIMIZED},
                                           ShowCase{"MinNoActive", SW_SHOWMINNOACTIVE, true, true, false,
                                                    SIZE_MINIMIZED},
                                           ShowCase{"Maximized", SW_SHOWMAXIMIZED, true, false, true, SIZE_MAXIMIZED},
                                           ShowCase{"Hide", SW_HIDE, false, false, false, SIZE_RESTORED}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(WindowTest, WindowManagerStatesReachTheProgramAsSizeNotifications) {
    HWND w = MakeWindow();
    ShowWindow(w, SW_SHOWNORMAL);
    Pump();
    Forget();
    automation::Minimize(w);
    EXPECT_TRUE(IsIconic(w));
    automation::Restore(w);
    automation::Maximize(w);
    EXPECT_TRUE(IsZoomed(w));
    automation::Restore(w);
    std::vector<WPARAM> kinds;
    for (const Seen& s : SeenOf(WM_SIZE)) kinds.push_back(s.wParam);
    // Four changes must give exactly four notifications: each return to normal size is told as
    // well, and none is told twice.
    EXPECT_EQ(kinds, (std::vector<WPARAM>{SIZE_MINIMIZED, SIZE_RESTORED, SIZE_MAXIMIZED, SIZE_RESTORED}));
}

TEST_F(WindowTest, ClientAreaLiesUnderTheMenuBarInsideTheWindowRectangle) {
    HWND w = MakeWindow();
    ShowWindow(w, SW_SHOWNORMAL);
    automation::ResizeClient(w, 300, 200);
    automation::MoveTo(w, 40, 50);
    RECT client, window;
    GetClientRect(w, &client);
    GetWindowRect(w, &window);
    EXPECT_EQ((std::vector<int>{client.left, client.top, client.right, client.bottom}),
              (std::vector<int>{0, 0, 300, 200}));
    EXPECT_EQ(window.left, 40);
    EXPECT_EQ(window.top, 50);
    EXPECT_GE(window.right - window.left, 300);
    EXPECT_GT(window.bottom - window.top, 200) << "the menu bar is outside the client area";
    // Turns the frame's corner into client coordinates, where a point above the client area has a
    // negative y. If the client began 25 pixels down, p.y would be -25 and its top on the screen
    // 50 + 25 = 75; with a height of 200 the frame must then reach at least to 275.
    POINT p{window.left, window.top};
    ScreenToClient(w, &p);
    EXPECT_LE(p.x, 0);
    EXPECT_LT(p.y, -10) << "the client begins below the menu bar";
    EXPECT_GE(window.bottom, window.top - p.y + client.bottom) << "the frame holds the client area";
    const auto sizes = SeenOf(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(LOWORD(sizes.back().lParam), 300);
    EXPECT_EQ(HIWORD(sizes.back().lParam), 200);
    EXPECT_FALSE(SeenOf(WM_MOVE).empty());
}

TEST_F(WindowTest, MoveWindowPlacesAChildInItsParentsClientArea) {
    HWND w = MakeWindow();
    ShowWindow(w, SW_SHOWNORMAL);
    HWND b = MakeButton(w, 101, "S&tart");
    MoveWindow(b, 15, 139, 128, 35, TRUE);
    RECT br;
    GetWindowRect(b, &br);
    // GetWindowRect answers in screen coordinates, so the corner is converted to the parent's
    // client area before it is compared with the 15 and 139 given to MoveWindow.
    POINT o{br.left, br.top};
    ScreenToClient(w, &o);
    EXPECT_EQ(o.x, 15);
    EXPECT_EQ(o.y, 139);
    EXPECT_EQ(br.right - br.left, 128);
    EXPECT_EQ(br.bottom - br.top, 35);
}

TEST_F(WindowTest, TopmostIsSetAndClearedWhileTheWindowStaysShown) {
    HWND w = MakeWindow();
    ShowWindow(w, SW_SHOWNORMAL);
    Pump();
    // The two flags make the call ignore the four zeros, so only the stacking order changes, not
    // position or size.
    SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(automation::IsTopmost(w));
    EXPECT_TRUE(automation::IsShown(w));
    SetWindowPos(w, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_FALSE(automation::IsTopmost(w));
    EXPECT_TRUE(automation::IsShown(w));
}

// `size` is the buffer size told to GetWindowText and includes the terminating zero: with 4,
// "Design" comes back as "Des".
struct TextCase {
    const char* name;
    std::string text;
    int size;
    std::string expected;
};

class TextTest : public WindowTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextTest, TextComesBackUnchangedAndIsNeverCutInsideACharacter) {
    const TextCase& c = GetParam();
    HWND w = MakeWindow();
    SetWindowText(w, c.text.c_str());
    // Filled with X rather than zeros, so the terminator has to come from GetWindowText itself.
    // The four spare bytes lie beyond the size it is told.
    std::vector<char> buffer(static_cast<size_t>(c.size) + 4, 'X');
    const int n = GetWindowText(w, buffer.data(), c.size);
    EXPECT_EQ(std::string(buffer.data()), c.expected);
    // The returned length counts bytes without the terminator, so a two-byte UTF-8 character adds
    // 2.
    EXPECT_EQ(n, static_cast<int>(c.expected.size()));
}

// The literals break before the final "e" because a hex escape takes in every hex digit that
// follows, and \x9Fe would be read as one escape. In the last row a size of 5 leaves room for four
// bytes: "Caf" and one \xE9.
INSTANTIATE_TEST_SUITE_P(Texts, TextTest,
                         ::testing::Values(TextCase{"Whole", "Design", 80, "Design"},
                                           TextCase{"Cut", "Design", 4, "Des"},
                                           TextCase{"Utf8Kept",
                                                    "Gr\xC3\xBC\xC3\x9F"
                                                    "e",
                                                    80,
                                                    "Gr\xC3\xBC\xC3\x9F"
                                                    "e"},
                                           TextCase{"Utf8NotSplit",
                                                    "Gr\xC3\xBC\xC3\x9F"
                                                    "e",
                                                    5, "Gr\xC3\xBC"},
                                           TextCase{"Cp1252Kept", "Caf\xE9 \x80", 80, "Caf\xE9 \x80"},
                                           TextCase{"Cp1252CutAnywhere", "Caf\xE9\xE9", 5, "Caf\xE9"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(WindowTest, Cp1252TextIsShownDecoded) {
    HWND w = MakeWindow();
    SetWindowText(w, "Caf\xE9 \x80");
    // In code page 1252 the byte E9 is an accented e and 80 the euro sign. The expected title
    // spells the same characters in UTF-8, so the widget must hold decoded text and not the raw
    // bytes.
    EXPECT_EQ(win16::qt::WidgetOf(w)->windowTitle(), QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC"));
}

TEST_F(WindowTest, FocusFollowsSetFocusAndClicks) {
    HWND w = MakeWindow();
    ShowWindow(w, SW_SHOWNORMAL);
    HWND a = MakeButton(w, 101, "A");
    HWND b = MakeButton(w, 102, "B");
    MoveWindow(b, 100, 10, 80, 30, TRUE);
    Pump();
    SetFocus(a);
    EXPECT_EQ(GetFocus(), a);
    // SetFocus returns the previous holder, here the button that got the focus just before.
    EXPECT_EQ(SetFocus(w), a);
    EXPECT_EQ(GetFocus(), w);
    automation::Click(b);
    Pump();
    EXPECT_EQ(GetFocus(), b);
    EnableWindow(b, FALSE);
    EXPECT_EQ(GetFocus(), w) << "the focus goes back to the window, not on to the next button";
}

TEST_F(WindowTest, KeysGoToTheWindowItselfUntilAControlHasTheFocus) {
    HWND w = MakeWindow();
    MakeButton(w, 101, "S&tart");
    ShowWindow(w, SW_SHOWNORMAL);
    Pump();
    // The button exists but was never given the focus, so the key must reach the window as a
    // character.
    automation::PressKey(w, 'X');
    Pump();
    ASSERT_EQ(SeenOf(WM_CHAR).size(), 1u);
    EXPECT_EQ(SeenOf(WM_CHAR)[0].wParam, static_cast<WPARAM>('x'));
}

TEST_F(WindowTest, MovingItsOwnWindowGivesTheProgramTheNewSizeAtOnce) {
    HWND w = MakeWindow();
    ShowWindow(w, SW_SHOWNORMAL);
    Pump();
    Forget();
    RECT before;
    GetWindowRect(w, &before);
    MoveWindow(w, 30, 40, 400, 300, TRUE);
    RECT after, client;
    GetWindowRect(w, &after);
    GetClientRect(w, &client);
    EXPECT_EQ(after.right - after.left, 400);
    EXPECT_EQ(after.bottom - after.top, 300);
    // Nothing has been pumped since MoveWindow, so the WM_SIZE must have arrived during that call.
    // It carries the client size, while 400 by 300 is the outer one.
    const auto sizes = SeenOf(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(LOWORD(sizes[0].lParam), client.right);
    EXPECT_EQ(HIWORD(sizes[0].lParam), client.bottom);
    Pump(20);
    EXPECT_EQ(SeenOf(WM_SIZE).size(), 1u) << "the desktop's confirmation tells nothing new";
}

// `loopTakesIt` tells whether the message loop withholds key messages from the button, and
// `commands` how many WM_COMMAND the window must then have received.
struct ChildKeyCase {
    const char* name;
    bool loopTakesIt;
    size_t commands;
};

class ChildKeyTest : public WindowTest, public ::testing::WithParamInterface<ChildKeyCase> {};

TEST_P(ChildKeyTest, KeyOnAControlActsOnlyWhenTheLoopPassesItOn) {
    const ChildKeyCase& c = GetParam();
    HWND w = MakeWindow();
    ShowWindow(w, SW_SHOWNORMAL);
    HWND b = MakeButton(w, 101, "S&tart");
    Pump();
    win16::qt::SendKey(b, VK_SPACE, 0);
    MSG msg;
    // Written out in place of Pump because the test has to hold back single messages.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Skips both the press and the release, but only for the button. With them gone no command
        // may come, which shows that the button acts on the dispatched messages and not on the key
        // input as such.
        if (c.loopTakesIt && msg.hwnd == b && (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    EXPECT_EQ(SeenOf(WM_COMMAND).size(), c.commands);
}

INSTANTIATE_TEST_SUITE_P(Loops, ChildKeyTest,
                         ::testing::Values(ChildKeyCase{"Passed", false, 1}, ChildKeyCase{"Taken", true, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(WindowTest, PlacementGivenBeforeTheFirstShowIsTheOuterRectangleReadBack) {
    HWND w = MakeWindow();
    // Placed while still hidden. The same numbers must come back after the show as the outer
    // rectangle: left 30 and right 430 give the width 400, so the frame must not be added on top.
    MoveWindow(w, 30, 40, 400, 300, FALSE);
    ShowWindow(w, SW_SHOWNORMAL);
    Pump(20);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right - r.left, r.bottom - r.top}),
              (std::vector<int>{30, 40, 400, 300}));
}
