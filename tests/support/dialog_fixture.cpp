/*
 * Runs small in-memory dialog templates modally over a plain main window and records the messages
 * that both of them get. SetUp registers the resources and the window class once per process, then
 * resets the shared state and makes a new main window for each test. Run queues a handler and
 * blocks in DialogBox, while the dialog procedure fills the record and calls the test's hooks;
 * Notifications afterwards counts in that record. The record and the hooks are static because the
 * procedures are plain functions that get no fixture pointer.
 */
#include "support/dialog_fixture.h"

#include <iterator>

std::vector<Message> DialogTest::seen;
std::vector<Message> DialogTest::mainSeen;
BOOL DialogTest::initResult = TRUE;
bool DialogTest::ignoreCancel = false;
std::function<void(HWND, WPARAM, LPARAM)> DialogTest::onCommand;
std::function<void(HWND)> DialogTest::onInit;

namespace {

constexpr DWORD kFrame = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kEdit = ES_LEFT | WS_BORDER | WS_TABSTOP;

// Array order is tab order. The label stands right before the narrow edit, so its Alt+N mnemonic
// moves the focus there.
const DialogControlResource kForm[] = {
    {"STATIC", kLabel, "&Name", SS_LEFT | WS_GROUP, 4, 6, 30, 9},
    {"EDIT", kNarrow, "", kEdit, 36, 4, 40, 12},
    {"EDIT", kWide, "", kEdit | ES_AUTOHSCROLL, 80, 4, 40, 12},
    {"BUTTON", kLogging, "&Logging On", BS_AUTOCHECKBOX | WS_TABSTOP, 4, 20, 60, 12},
    {"BUTTON", kDisabled, "&Disabled", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 70, 20, 40, 14},
    {"BUTTON", kApply, "&Apply", BS_PUSHBUTTON | WS_TABSTOP, 120, 20, 40, 14},
    {"BUTTON", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 20, 40, 40, 14},
    {"BUTTON", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 70, 40, 40, 14},
};

// Cancel is the default button, and an edit and a static share an identifier.
const DialogControlResource kCancelDefault[] = {
    {"EDIT", kNarrow, "", kEdit, 40, 4, 30, 12},
    {"STATIC", kNarrow, "Shares the edit's identifier", SS_CENTER, 4, 20, 120, 10},
    {"BUTTON", IDOK, "OK", BS_PUSHBUTTON | WS_TABSTOP, 10, 40, 40, 14},
    {"BUTTON", IDCANCEL, "Cancel", BS_DEFPUSHBUTTON | WS_TABSTOP, 60, 40, 40, 14},
};

// WS_GROUP starts a group that lasts until the next control with that style. The first two buttons
// are therefore groups of one, Down joins Up because it lacks the style, and the style on OK
// closes that pair.
const DialogControlResource kRadios[] = {
    {"STATIC", -1, "Pick", SS_LEFT | WS_GROUP, 2, 2, 40, 9},
    {"BUTTON", kSolo1, "&First", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 2, 12, 40, 12},
    {"BUTTON", kSolo2, "&Second", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 2, 24, 40, 12},
    {"BUTTON", kPairA, "&Up", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 50, 12, 40, 12},
    {"BUTTON", kPairB, "Do&wn", BS_AUTORADIOBUTTON, 50, 24, 40, 12},
    {"BUTTON", IDOK, "OK", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 10, 40, 40, 14},
};

// Caption only: no system menu and no close box.
const DialogControlResource kPlain[] = {
    {"STATIC", kLabel, "Name of the product", SS_CENTER, 0, 3, 100, 8},
    {"STATIC", kIcon, "", SS_ICON, 4, 4, 16, 16},
    {"STATIC", -1, "", SS_BLACKRECT, 0, 30, 100, 1},
    {"BUTTON", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 30, 40, 40, 14},
};

// No window class of this name is registered here, so the control cannot be created and the dialog
// fails to open.
const DialogControlResource kBroken[] = {
    {"NOSUCHCLASS", 1, "", WS_TABSTOP, 0, 0, 10, 10},
};

const DialogResource kDialogs[] = {
    {"FORM", kFrame, 10, 8, 170, 60, "Form", kForm, static_cast<int>(std::size(kForm))},
    {"CANCELDEF", WS_POPUP | WS_CAPTION, 20, 10, 130, 60, "Settings", kCancelDefault,
     static_cast<int>(std::size(kCancelDefault))},
    {"RADIOS", kFrame, 5, 5, 100, 60, "Radios", kRadios, static_cast<int>(std::size(kRadios))},
    {"PLAIN", WS_POPUP | WS_CAPTION, 30, 4, 100, 60, "About", kPlain, static_cast<int>(std::size(kPlain))},
    {"BROKEN", kFrame, 0, 0, 50, 50, "Broken", kBroken, 1},
};

// Without FVIRTKEY an entry matches a character, so the first takes a lower-case x; the second
// matches the T key with Alt held, whatever the case.
const AcceleratorResourceEntry kAccelEntries[] = {
    {0, 'x', 303},
    {FVIRTKEY | FALT, 'T', 301},
};
const AcceleratorResource kAccels[] = {{"TESTACC", kAccelEntries, static_cast<int>(std::size(kAccelEntries))}};

// Filled by position, each pointer followed by its count, so an unused kind still needs its
// nullptr and 0.
const ResourceTable kTable = {nullptr, 0, kAccels, 1, kDialogs, static_cast<int>(std::size(kDialogs)),
                              nullptr, 0, nullptr, 0, ""};

BOOL CALLBACK TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogTest::seen.push_back(Message{message, wParam, lParam});
    switch (message) {
        case WM_INITDIALOG:
            if (DialogTest::onInit) DialogTest::onInit(dialog);
            // Read after onInit has run, so the hook can still change it. TRUE lets the dialog
            // manager set the initial focus, FALSE keeps the focus the hook chose.
            return DialogTest::initResult;
        case WM_COMMAND:
            if (DialogTest::onCommand) DialogTest::onCommand(dialog, wParam, lParam);
            // The whole wParam is the control identifier here, as the notification code travels in
            // lParam.
            if (wParam == IDOK) EndDialog(dialog, IDOK);
            if (wParam == IDCANCEL && !DialogTest::ignoreCancel) EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
    }
}

LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogTest::mainSeen.push_back(Message{message, wParam, lParam});
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

void DialogTest::SetUp() {
    static bool registered = false;
    if (!registered) {
        SetResourceTable(nullptr, &kTable);
        WNDCLASS wc{};
        wc.lpfnWndProc = MainProc;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = CreateSolidBrush(RGB(255, 255, 255));
        wc.lpszClassName = "DLGTESTMAIN";
        ASSERT_NE(RegisterClass(&wc), 0);
        // Set only after the assertion passed, so a failed registration is tried again by the next
        // test.
        registered = true;
    }
    seen.clear();
    mainSeen.clear();
    initResult = TRUE;
    ignoreCancel = false;
    onCommand = nullptr;
    onInit = nullptr;
    main =
        CreateWindow("DLGTESTMAIN", "Main", WS_OVERLAPPEDWINDOW, 40, 40, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(main, nullptr);
    ShowWindow(main, SW_SHOWNORMAL);
    automation::ProcessEvents();
    // Creating and showing the window has filled the record, so it is emptied again once the queue
    // has drained; a test then sees only what it caused itself.
    mainSeen.clear();
}

void DialogTest::TearDown() {
    // A handler still waiting belongs to a dialog that never showed.
    EXPECT_EQ(automation::DropDialogHandlers(), 0) << "a dialog handler never ran";
    DestroyWindow(main);
    automation::ProcessEvents();
    // The hooks are static and would otherwise outlive the test whose locals they may capture.
    onCommand = nullptr;
    onInit = nullptr;
}

// The record starts empty on each call, so Notifications counts for the latest dialog only. Pass a
// null handler for a template that is expected not to open: nothing is queued and nothing is
// checked.
int DialogTest::Run(const char* name, std::function<void(HWND)> handler) {
    seen.clear();
    // Taken before the move below, after which handler can no longer be asked.
    const bool worked = handler != nullptr;
    bool ran = false;
    if (worked)
        automation::OnNextDialog([&ran, handler = std::move(handler)](HWND dialog) {
            ran = true;
            handler(dialog);
        });
    // Blocks until the dialog ends, which keeps the local flag alive while the handler sets it.
    const int result = DialogBox(nullptr, name, main, TestDialogProc);
    if (worked) {
        EXPECT_TRUE(ran) << "dialog " << name << " never showed: its handler did not run";
    }
    return result;
}

// The identifier is in wParam and the code in the high word of lParam. For id 101 and EN_CHANGE
// (0x0300), an lParam of 0x03001234 counts, while 0x01001234 does not.
int DialogTest::Notifications(int id, WORD code) const {
    int n = 0;
    for (const Message& m : seen)
        if (m.message == WM_COMMAND && static_cast<int>(m.wParam) == id &&
            HIWORD(static_cast<uintptr_t>(m.lParam)) == code)
            ++n;
    return n;
}

std::string DialogTest::Text(HWND dialog, int id) const {
    char buffer[256];
    // The size includes the terminating zero, so text beyond 255 characters is cut; the returned
    // length leaves the zero out.
    const int n = GetDlgItemText(dialog, id, buffer, sizeof buffer);
    return std::string(buffer, static_cast<size_t>(n));
}
