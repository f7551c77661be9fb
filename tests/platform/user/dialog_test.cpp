// Modal dialogs from templates: creation, focus, the keyboard of the dialog loop, the
// modal loop, and painting on a dialog.
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include "qt/widget_peer.h"
#include "support/dialog_fixture.h"
#include "support/wait.h"
#include "user/dialog_layout.h"

namespace {

// A control's place is known on the screen, so its top left corner is converted to the dialog's
// client area and the size is added to it unchanged.
RECT ClientRectOf(HWND dialog, int id) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    POINT topLeft{r.left, r.top};
    ScreenToClient(dialog, &topLeft);
    return RECT{topLeft.x, topLeft.y, topLeft.x + (r.right - r.left), topLeft.y + (r.bottom - r.top)};
}

// Checks the edges one at a time, so that a failure names the edge and the control.
void ExpectRect(const RECT& actual, const RECT& expected, const char* what) {
    EXPECT_EQ(actual.left, expected.left) << what;
    EXPECT_EQ(actual.top, expected.top) << what;
    EXPECT_EQ(actual.right, expected.right) << what;
    EXPECT_EQ(actual.bottom, expected.bottom) << what;
}

// Works out the expected pixels from a font the test chooses itself, then compares the client
// area, its offset from the owner and three controls with the scaled template numbers.
TEST_F(DialogTest, ControlsStandWhereTheTemplatePutsThemInTheDialogFont) {
    // The application font is shared by the whole process, so it is put back at the end; otherwise
    // later dialogs would be laid out in this one.
    const QFont saved = QApplication::font();
    QFont known(QStringLiteral("DejaVu Sans"));
    known.setPixelSize(13);
    QApplication::setFont(known);
    // The dialog font's units: the average width of the letters and the height.
    const QFontMetrics metrics(known);
    // The 52 letters are measured in one string. Dividing by 26 gives twice the average width, and
    // adding 1 before halving rounds it: a total of 390 gives 15, then 16 / 2 = 8 for an average
    // of 7.5.
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const win16::DialogBaseUnits units{(letters / 26 + 1) / 2, metrics.height()};

    Run("FORM", [&](HWND dialog) {
        RECT client;
        GetClientRect(dialog, &client);
        const RECT size = win16::DialogUnitsToPixels(0, 0, 170, 60, units);
        EXPECT_EQ(client.right, size.right);
        EXPECT_EQ(client.bottom, size.bottom);
        // The client area stands at the template's position in the owner's client area.
        POINT origin{0, 0};
        // Converting the screen's origin gives the client area's position with its sign turned.
        // That is why the differences below take the owner's value minus the dialog's to get the
        // dialog's offset from the owner.
        ScreenToClient(dialog, &origin);
        POINT owner{0, 0};
        ScreenToClient(main, &owner);
        const RECT offset = win16::DialogUnitsToPixels(10, 8, 0, 0, units);
        EXPECT_EQ(owner.x - origin.x, offset.left);
        EXPECT_EQ(owner.y - origin.y, offset.top);

        ExpectRect(ClientRectOf(dialog, kLabel), win16::DialogUnitsToPixels(4, 6, 30, 9, units), "label");
        ExpectRect(ClientRectOf(dialog, kNarrow), win16::DialogUnitsToPixels(36, 4, 40, 12, units), "edit");
        ExpectRect(ClientRectOf(dialog, IDCANCEL), win16::DialogUnitsToPixels(70, 40, 40, 14, units), "Cancel");
    });
    QApplication::setFont(saved);
}

// The owner's corner is put 50 pixels from the right and bottom edges of the screen. A dialog
// placed by the template offset alone would run off the screen, so it has to be moved back.
TEST_F(DialogTest, StaysOnTheScreenWhenTheOwnerIsAtItsEdge) {
    QWidget* owner = win16::qt::WidgetOf(main);
    const QRect screen = owner->screen()->availableGeometry();
    MoveWindow(main, screen.right() - 50, screen.bottom() - 50, 400, 300, TRUE);
    automation::ProcessEvents();
    Run("FORM", [&](HWND dialog) {
        RECT r;
        GetWindowRect(dialog, &r);
        EXPECT_GE(r.left, screen.left());
        EXPECT_GE(r.top, screen.top());
        // QRect::right() is the last pixel inside, while a RECT's right edge lies one past it.
        // Left plus width gives the value that can be compared, and the same holds for the bottom.
        EXPECT_LE(r.right, screen.left() + screen.width());
        EXPECT_LE(r.bottom, screen.top() + screen.height());
    });
}

// The close box and the system menu must come and go together. Each of the three dialogs must
// still have a caption, so a missing close box does not mean a missing title bar.
TEST_F(DialogTest, CloseBoxOnlyWithSystemMenu) {
    struct Case {
        const char* name;
        bool closeBox;
    } cases[] = {{"FORM", true}, {"CANCELDEF", false}, {"PLAIN", false}};
    for (const Case& c : cases) {
        Run(c.name, [&](HWND dialog) {
            const Qt::WindowFlags flags = win16::qt::WidgetOf(dialog)->windowFlags();
            EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), c.closeBox) << c.name;
            EXPECT_EQ(flags.testFlag(Qt::WindowSystemMenuHint), c.closeBox) << c.name;
            char caption[32];
            GetWindowText(dialog, caption, sizeof caption);
            EXPECT_STRNE(caption, "");
        });
    }
}

// Both failures return -1 before the procedure gets WM_INITDIALOG, and no modal dialog is left
// active. The handler registered first is used up only by a dialog that shows, so PLAIN runs it at
// the end, which also shows that dialogs still work after the failures.
TEST_F(DialogTest, MissingTemplateOrControlClassGivesMinusOneAndShowsNothing) {
    bool ran = false;
    automation::OnNextDialog([&](HWND) { ran = true; });
    EXPECT_EQ(Run("NOSUCH", nullptr), -1);
    EXPECT_FALSE(ran);  // the handler waits for the next dialog that does show
    EXPECT_EQ(Run("BROKEN", nullptr), -1);
    for (const Message& m : seen) EXPECT_NE(m.message, WM_INITDIALOG);
    EXPECT_EQ(automation::ActiveModal(), nullptr);
    // With Cancel ignored, the automation's second try, OK, ends this dialog; hence the IDOK
    // below.
    ignoreCancel = true;
    EXPECT_EQ(Run("PLAIN", nullptr), IDOK);
    EXPECT_TRUE(ran);
}

// The text written during WM_INITDIALOG is selected when the dialog shows, so typing gives "new"
// and not "startnew". The procedure sees WM_INITDIALOG before any other message, yet the controls
// can already be found by then.
TEST_F(DialogTest, InitDialogComesAfterTheControlsExistAndTrueFocusesTheFirstTabStop) {
    bool controlsThere = false;
    onInit = [&](HWND dialog) {
        controlsThere = GetDlgItem(dialog, IDCANCEL) != nullptr;
        SetDlgItemText(dialog, kNarrow, "start");
    };
    Run("FORM", [&](HWND dialog) {
        // The label takes no focus; the first edit does, with its text selected, so
        // that typing replaces it.
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kNarrow));
        automation::TypeText(GetDlgItem(dialog, kNarrow), "new");
        EXPECT_EQ(Text(dialog, kNarrow), "new");
    });
    EXPECT_TRUE(controlsThere);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().message, WM_INITDIALOG);
}

// Returning FALSE keeps the focus the procedure has set. With TRUE it would go to the first edit,
// as in the test before.
TEST_F(DialogTest, InitDialogFalseLeavesTheFocusToTheProcedure) {
    initResult = FALSE;
    onInit = [](HWND dialog) { SetFocus(GetDlgItem(dialog, IDCANCEL)); };
    Run("FORM", [&](HWND dialog) { EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDCANCEL)); });
}

// EndDialog called from WM_INITDIALOG still gives its result to the caller, but the dialog never
// appears, so the waiting handler is not run. The second dialog then takes it.
TEST_F(DialogTest, EndDialogDuringInitNeverShows) {
    onInit = [](HWND dialog) { EndDialog(dialog, 7); };
    bool ran = false;
    automation::OnNextDialog([&](HWND) { ran = true; });
    EXPECT_EQ(Run("FORM", nullptr), 7);
    EXPECT_FALSE(ran);
    // The hook has to go before the next Run, or it would end PLAIN with 7 as well.
    onInit = nullptr;
    ignoreCancel = true;
    EXPECT_EQ(Run("PLAIN", nullptr), IDOK);  // takes the waiting handler
    EXPECT_TRUE(ran);
}

// The focus starts on kNarrow. Six Tabs visit the other stops and wrap from IDCANCEL back to
// kNarrow; Shift+Tab from there wraps the other way, to IDCANCEL first.
TEST_F(DialogTest, TabAndShiftTabFollowTheTemplateSkippingWhatTakesNoFocus) {
    Run("FORM", [&](HWND dialog) {
        auto item = [&](int id) { return GetDlgItem(dialog, id); };
        const int forward[] = {kWide, kLogging, kApply, IDOK, IDCANCEL, kNarrow};
        for (int id : forward) {
            // The key goes to whatever has the focus at that moment, so each step depends on the
            // one before it.
            automation::PressKey(GetFocus(), VK_TAB);
            automation::ProcessEvents();
            EXPECT_EQ(GetFocus(), item(id)) << "Tab to " << id;
        }
        const int backward[] = {IDCANCEL, IDOK, kApply};
        for (int id : backward) {
            automation::PressKey(GetFocus(), VK_TAB, automation::kShift);
            automation::ProcessEvents();
            EXPECT_EQ(GetFocus(), item(id)) << "Shift+Tab to " << id;
        }
    });
}

// The letter must replace "old" entirely. If Tab moved only the focus and not the selection, the
// old letters would still be there.
TEST_F(DialogTest, TabbingIntoAnEditSelectsItsText) {
    Run("FORM", [&](HWND dialog) {
        SetDlgItemText(dialog, kWide, "old");
        automation::PressKey(GetFocus(), VK_TAB);
        automation::ProcessEvents();
        ASSERT_EQ(GetFocus(), GetDlgItem(dialog, kWide));
        automation::TypeText(GetFocus(), "n");
        EXPECT_EQ(Text(dialog, kWide), "n");
    });
}

// In each case the result is both the value Run returns and the identifier of the button that must
// report a click.
TEST_F(DialogTest, ReturnAndEscapeChooseButtons) {
    struct Case {
        const char* what;
        const char* dialog;
        int focus;  // 0: where the dialog put it
        int key;
        int result;
    } cases[] = {
        {"Return chooses the default button", "FORM", 0, VK_RETURN, IDOK},
        {"Return chooses the focused push button", "FORM", IDCANCEL, VK_RETURN, IDCANCEL},
        {"Return from a check box chooses the default", "FORM", kLogging, VK_RETURN, IDOK},
        {"Cancel is the default button", "CANCELDEF", 0, VK_RETURN, IDCANCEL},
        {"Escape cancels", "FORM", 0, VK_ESCAPE, IDCANCEL},
        {"Escape cancels where Cancel is not the default", "RADIOS", 0, VK_ESCAPE, IDCANCEL},
    };
    for (const Case& c : cases) {
        // Exactly one click is expected in each case, though several cases end with the same
        // button, so the count has to start again with each Run.
        const int result = Run(c.dialog, [&](HWND dialog) {
            if (c.focus) SetFocus(GetDlgItem(dialog, c.focus));
            automation::PressKey(GetFocus(), c.key);
            automation::ProcessEvents();
            // The key itself ended the dialog, before the automation would.
            EXPECT_EQ(Notifications(c.result, BN_CLICKED), 1) << c.what;
            EXPECT_FALSE(automation::IsShown(dialog)) << c.what;
        });
        EXPECT_EQ(result, c.result) << c.what;
    }
}

// The default look moves to a push button that gets the focus, and goes back to the template's
// default when the focus moves on to an edit. Return pressed in the edit therefore chooses OK,
// although Cancel had the look a moment before.
TEST_F(DialogTest, DefaultLookFollowsTheFocusButReturnFromElsewhereStaysWithTheTemplate) {
    const int result = Run("FORM", [&](HWND dialog) {
        // The result of the cast is used unchecked, so this works only for identifiers of push
        // buttons.
        auto isDefault = [&](int id) {
            return qobject_cast<QPushButton*>(win16::qt::WidgetOf(GetDlgItem(dialog, id)))->isDefault();
        };
        EXPECT_TRUE(isDefault(IDOK));
        SetFocus(GetDlgItem(dialog, IDCANCEL));
        automation::ProcessEvents();
        EXPECT_TRUE(isDefault(IDCANCEL));
        EXPECT_FALSE(isDefault(IDOK));
        SetFocus(GetDlgItem(dialog, kNarrow));
        automation::ProcessEvents();
        EXPECT_TRUE(isDefault(IDOK));
        EXPECT_FALSE(isDefault(IDCANCEL));
        automation::PressKey(GetFocus(), VK_RETURN);
        automation::ProcessEvents();
    });
    EXPECT_EQ(result, IDOK);
}

// The commands are gathered in order, and at the end the list must hold just the controls that
// acted. A typed letter, the label's mnemonic and the disabled button must add nothing to it.
TEST_F(DialogTest, MnemonicsActOnButtonsAndCheckBoxes) {
    std::vector<int> commands;
    onCommand = [&](HWND, WPARAM id, LPARAM code) {
        if (HIWORD(static_cast<uintptr_t>(code)) == BN_CLICKED) commands.push_back(static_cast<int>(id));
    };
    Run("FORM", [&](HWND dialog) {
        HWND edit = GetDlgItem(dialog, kNarrow);
        // In an edit a plain letter is typed, Alt+letter acts.
        automation::TypeChar(edit, 'l');
        automation::ProcessEvents();
        EXPECT_EQ(Text(dialog, kNarrow), "l");
        EXPECT_EQ(IsDlgButtonChecked(dialog, kLogging), 0u);
        // Alt with the letter both toggles the check box and moves the focus to it, and the next
        // step needs that focus: a check box takes no typing, so the plain letter there acts as a
        // mnemonic.
        automation::PressKey(edit, 'L', automation::kAlt);
        automation::ProcessEvents();
        EXPECT_EQ(IsDlgButtonChecked(dialog, kLogging), 1u);
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kLogging));
        // Where the focus takes no typing, the letter alone is enough.
        automation::TypeChar(GetFocus(), 'a');
        automation::ProcessEvents();
        // The label's mnemonic hands the focus to the edit after it.
        automation::PressKey(GetFocus(), 'N', automation::kAlt);
        automation::ProcessEvents();
        EXPECT_EQ(GetFocus(), edit);
        // A disabled button's mnemonic does nothing.
        automation::PressKey(edit, 'D', automation::kAlt);
        automation::ProcessEvents();
    });
    // The last entry does not come from the keys above: the dialog is still open when the handler
    // returns, and the automation then cancels it.
    const std::vector<int> expected{kLogging, kApply, IDCANCEL};
    EXPECT_EQ(commands, expected);
}

// FORM accepts the cancel and returns IDCANCEL. With Cancel ignored, PLAIN gets the click, stays
// open and is then closed with OK.
TEST_F(DialogTest, WithoutAHandlerADialogIsCancelledOrClosedWithOk) {
    EXPECT_EQ(Run("FORM", nullptr), IDCANCEL);
    ignoreCancel = true;
    EXPECT_EQ(Run("PLAIN", nullptr), IDOK);
    EXPECT_EQ(Notifications(IDCANCEL, BN_CLICKED), 1);  // Escape first, as a user would try
}

// WM_CLOSE reaches the procedure as a click on Cancel. The count of one shows that the dialog
// ended by it and was not cancelled a second time by the automation.
TEST_F(DialogTest, CloseRequestIsCancel) {
    EXPECT_EQ(Run("FORM", [](HWND dialog) { SendMessage(dialog, WM_CLOSE, 0, 0); }), IDCANCEL);
    EXPECT_EQ(Notifications(IDCANCEL, BN_CLICKED), 1);
}

// A modal dialog has its own message loop, which must go on serving the main window. The test
// waits for two timer messages and one paint of that window while the dialog is open.
TEST_F(DialogTest, MainWindowKeepsItsTicksAndPaintsDuringTheDialog) {
    ASSERT_NE(SetTimer(main, 104, 20, nullptr), 0u);
    int ticks = 0, paints = 0;
    Run("FORM", [&](HWND) {
        // Messages from before the dialog must not count.
        mainSeen.clear();
        InvalidateRect(main, nullptr, TRUE);
        // Each try counts the whole list again from zero; adding to the old totals would count the
        // same messages more than once.
        EXPECT_TRUE(WaitUntil([&] {
            ticks = paints = 0;
            for (const Message& m : mainSeen) {
                ticks += m.message == WM_TIMER && m.wParam == 104;
                paints += m.message == WM_PAINT;
            }
            return ticks >= 2 && paints >= 1;
        }));
    });
    KillTimer(main, 104);
    EXPECT_GE(ticks, 2);
    EXPECT_GE(paints, 1);
}

// The first part proves that the key gives a command in the main window. Without it, the zero at
// the end could also mean that the table never worked.
TEST_F(DialogTest, MainWindowAcceleratorsDoNotActInTheDialog) {
    HACCEL accel = LoadAccelerators(nullptr, "TESTACC");
    ASSERT_NE(accel, nullptr);
    auto commands = [&] {
        int n = 0;
        for (const Message& m : mainSeen) n += m.message == WM_COMMAND;
        return n;
    };
    // Outside a dialog the key does reach the table.
    automation::TypeChar(main, 'x');
    automation::ProcessEvents();
    ASSERT_EQ(commands(), 1);
    // Removes the command just counted, so that the final check covers only what came during the
    // dialog.
    mainSeen.clear();
    Run("FORM", [&](HWND dialog) {
        automation::TypeText(GetDlgItem(dialog, kNarrow), "x");
        automation::PressKey(GetDlgItem(dialog, kNarrow), 'T', automation::kAlt);
        automation::ProcessEvents();
        EXPECT_EQ(Text(dialog, kNarrow), "x");
    });
    EXPECT_EQ(commands(), 0);
}

// A paint has to show up in two places: as WM_PAINT in what the procedure saw, and as a record for
// the dialog's own window in the automation's list.
TEST_F(DialogTest, PaintReachesTheProcedureAndTheDialogPaintsAsUsual) {
    Run("PLAIN", [&](HWND dialog) {
        int paints = 0;
        for (const Message& m : seen) paints += m.message == WM_PAINT;
        EXPECT_GE(paints, 1);
        bool recorded = false;
        for (const automation::PaintRecord& p : automation::Paints()) recorded |= p.hwnd == dialog;
        EXPECT_TRUE(recorded);
    });
}

// Draws a red square of 8 by 8 pixels outside of WM_PAINT, at the corner of the icon control. It
// must be visible over that control at first, and gone once the dialog is painted again, because
// nothing draws it a second time.
TEST_F(DialogTest, DrawingOnTheDialogShowsOverAnIconPlaceUntilTheNextPaint) {
    Run("PLAIN", [&](HWND dialog) {
        RECT place;
        GetWindowRect(GetDlgItem(dialog, kIcon), &place);
        POINT corner{place.left, place.top};
        ScreenToClient(dialog, &corner);
        HDC dc = GetDC(dialog);
        const RECT square{corner.x, corner.y, corner.x + 8, corner.y + 8};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &square, red);
        DeleteObject(red);
        ReleaseDC(dialog, dc);
        automation::ProcessEvents();
        QWidget* client = win16::qt::WidgetOf(dialog);
        // grab() renders the dialog together with its child widgets, so red here means that the
        // square is not hidden under the icon control. The point 4 pixels in from the corner is
        // the middle of the square.
        auto pixel = [&] { return client->grab().toImage().pixelColor(corner.x + 4, corner.y + 4); };
        EXPECT_EQ(pixel(), QColor(Qt::red));
        automation::Uncover(dialog);
        automation::ProcessEvents();
        EXPECT_NE(pixel(), QColor(Qt::red));
    });
}

}  // namespace
