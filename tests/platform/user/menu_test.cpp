// Menus from the resource table, accelerators, and the toolkit's mnemonics kept quiet.
#include <QApplication>
#include <QMenu>

#include "support/window_fixture.h"
#include "testing/synthetic_input.h"

namespace {

// Sends synthetic keys to a window with a menu bar, an accelerator table or a button, and checks
// which commands come back. A keyboard test shows its window, pumps to settle it, sends the key,
// pumps again and then reads the messages recorded in the fixture's seen list. This helper keeps
// the ids of the WM_COMMAND messages in arrival order, so a test can compare the whole list and a
// stray extra command fails it. The fixture's answer hook decides whether the window takes a
// message itself or leaves it to DefWindowProc.
std::vector<WPARAM> Commands(const std::vector<Seen>& seen) {
    std::vector<WPARAM> ids;
    for (const Seen& s : seen)
        if (s.message == WM_COMMAND) ids.push_back(s.wParam);
    return ids;
}

// Popups belong to the application, not to one window, so one left open would still be active for
// the next key or test. Qt names one active popup at a time, hence the loop.
void CloseMenus() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

}  // namespace

TEST_F(WindowTest, ClassMenuShowsTheResourceBarInOrder) {
    HWND w = MakeWindow();
    EXPECT_EQ(automation::MenuTexts(w), (std::vector<std::string>{"&File", "&Set", "C&alc!", "&Help"}));
    EXPECT_NE(GetMenu(w), nullptr);
}

TEST_F(WindowTest, CheckMarkIsReadBackFromTheMenuState) {
    HWND w = MakeWindow();
    HMENU menu = GetMenu(w);
    EXPECT_EQ(GetMenuState(menu, 20, MF_BYCOMMAND) & MF_CHECKED, 0u);
    // CheckMenuItem returns the state from before the call, so setting the mark answers
    // MF_UNCHECKED and clearing it below answers MF_CHECKED.
    EXPECT_EQ(CheckMenuItem(menu, 20, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(GetMenuState(menu, 20, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(menu, 20, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(GetMenuState(menu, 20, MF_BYCOMMAND) & MF_CHECKED, 0u);
    // The whole value is compared here: -1 has every bit set, so masked with MF_CHECKED it would
    // pass for a checked item.
    EXPECT_EQ(GetMenuState(menu, 999, MF_BYCOMMAND), static_cast<UINT>(-1));
}

TEST_F(WindowTest, AltLetterOpensTheMenuOnlyThroughDefWindowProc) {
    HWND w = MakeWindow();
    ShowWindow(w, SW_SHOWNORMAL);
    Pump();
    // The program takes the key itself: nothing opens.
    answer = [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // A value means the message is handled with that result; nullopt passes it on.
        return msg == WM_SYSCHAR ? std::optional<LRESULT>(0) : std::nullopt;
    };
    automation::PressKey(w, 'F', automation::kAlt);
    Pump();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // Left to DefWindowProc, the key opens File; a letter then chooses its item.
    answer = nullptr;
    automation::PressKey(w, 'F', automation::kAlt);
    Pump();
    ASSERT_NE(qobject_cast<QMenu*>(QApplication::activePopupWidget()), nullptr);
    automation::PressKey(w, 'O');
    Pump();
    CloseMenus();
    // A single 10 also shows that the first Alt+F, swallowed above, left no command behind.
    EXPECT_EQ(Commands(seen), (std::vector<WPARAM>{10}));
}

TEST_F(WindowTest, CommandOnTheBarItselfIsChosenByItsMnemonic) {
    HWND w = MakeWindow();
    ShowWindow(w, SW_SHOWNORMAL);
    Pump();
    automation::PressKey(w, 'A', automation::kAlt);
    Pump();
    // "C&alc!" has no popup under it, so Alt+A sends its command 30 straight from the bar.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(Commands(seen), (std::vector<WPARAM>{30}));
}

TEST_F(WindowTest, F10OpensTheFirstMenu) {
    HWND w = MakeWindow();
    ShowWindow(w, SW_SHOWNORMAL);
    Pump();
    automation::PressKey(w, VK_F10);
    Pump();
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), QStringLiteral("&File"));
    CloseMenus();
}

TEST_F(WindowTest, ButtonMnemonicDoesNotClickTheButtonByItself) {
    HWND w = MakeWindow();
    ShowWindow(w, SW_SHOWNORMAL);
    HWND start = MakeButton(w, 101, "S&tart");
    Pump();
    // A Qt button makes a shortcut of the ampersand in its text. The key goes to the frame and to
    // the button in turn, so that a click from either path would show up as a command.
    win16::qt::SendKey(w, 'T', automation::kAlt);
    win16::qt::SendKey(start, 'T', automation::kAlt);
    Pump();
    EXPECT_TRUE(Commands(seen).empty());
}

// An empty commands list means the key, with exactly these modifiers, has no entry in the table.
struct AcceleratorCase {
    const char* name;
    int key;
    unsigned modifiers;
    std::vector<WPARAM> commands;
};

class AcceleratorTest : public WindowTest, public ::testing::WithParamInterface<AcceleratorCase> {};

TEST_P(AcceleratorTest, KeyGivesItsCommandOnlyWhenTheLoopTranslates) {
    const AcceleratorCase& c = GetParam();
    HWND w = MakeWindow();
    ShowWindow(w, SW_SHOWNORMAL);
    HACCEL accel = LoadAccelerators(nullptr, "TESTACC");
    ASSERT_NE(accel, nullptr);
    Pump();
    win16::qt::SendKey(w, c.key, c.modifiers);
    Pump(0, accel);
    CloseMenus();
    EXPECT_EQ(Commands(seen), c.commands);

    // The same key is sent twice, so the first command must be gone before the second round can be
    // judged on its own.
    Forget();
    win16::qt::SendKey(w, c.key, c.modifiers);
    Pump();  // a loop without the table, as a dialog's
    CloseMenus();
    EXPECT_TRUE(Commands(seen).empty());
}

// Modifiers must match exactly: Alt+T gives 301, but T, Ctrl+T and Shift+Alt+T give nothing. C has
// two entries told apart by modifier, 302 with Control and 303 with Alt.
INSTANTIATE_TEST_SUITE_P(
    Keys, AcceleratorTest,
    ::testing::Values(AcceleratorCase{"AltT", 'T', automation::kAlt, {301}},
                      AcceleratorCase{"CtrlC", 'C', automation::kControl, {302}},
                      AcceleratorCase{"AltC", 'C', automation::kAlt, {303}},
                      AcceleratorCase{"CtrlInsert", VK_INSERT, automation::kControl, {304}},
                      AcceleratorCase{"PlainT", 'T', 0, {}}, AcceleratorCase{"CtrlT", 'T', automation::kControl, {}},
                      AcceleratorCase{"ShiftAltT", 'T', automation::kAlt | automation::kShift, {}},
                      AcceleratorCase{"PlainInsert", VK_INSERT, 0, {}},
                      AcceleratorCase{"ShiftAltC", 'C', automation::kAlt | automation::kShift, {}}),
    [](const auto& p) { return std::string(p.param.name); });

// A menu's handle outlives it: a stale one is refused, never a newer menu's.
TEST_F(WindowTest, StaleMenuHandleReachesNoNewerMenu) {
    HWND first = MakeWindow();
    const HMENU stale = GetMenu(first);
    ASSERT_NE(stale, nullptr);
    DestroyWindow(first);
    const HMENU fresh = GetMenu(MakeWindow());
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, stale);
    EXPECT_EQ(GetMenuState(stale, 20, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_EQ(CheckMenuItem(stale, 20, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));
    // Item 20 exists in both menus, so its clear mark here proves that the call through the stale
    // handle did not land in the new menu.
    EXPECT_EQ(GetMenuState(fresh, 20, MF_BYCOMMAND) & MF_CHECKED, 0u);
}
