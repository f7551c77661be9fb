// Message boxes and the modal loop.
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QPushButton>

#include "qt/msgbox.h"
#include "qt/widget_peer.h"
#include "support/window_fixture.h"
#include "testing/synthetic_input.h"
#include "user/modal.h"
#include "user/msgbox.h"

// Drives message boxes at two levels, then the loop that keeps them modal. MessageBox blocks until
// it is answered, so those tests queue the answers through automation beforehand and examine the
// box afterwards from its record. The frame and Escape tests use OpenMessageBox, which returns
// with the box still open, so they click or key it themselves and read MessageBoxAnswer. The last
// tests run RunModalLoop with an end condition of their own, or watch through a hook what a box's
// loop receives.
struct BoxCase {
    const char* name;
    UINT style;
    std::vector<int> answers;
    int expected;
};

class MessageBoxTest : public WindowTest, public ::testing::WithParamInterface<BoxCase> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Records are kept outside the fixture, and the test expects exactly one after its call.
        automation::ClearMessageBoxes();
    }
};

TEST_P(MessageBoxTest, ReturnsTheButtonPressed) {
    const BoxCase& c = GetParam();
    HWND w = MakeWindow();
    ShowWindow(w, SW_SHOWNORMAL);
    automation::AnswerMessageBoxes(c.answers);
    EXPECT_EQ(MessageBox(w, "Save untitled timer?", "VOR.EXE", c.style), c.expected);
    ASSERT_EQ(automation::MessageBoxes().size(), 1u);
    const auto& record = automation::MessageBoxes()[0];
    EXPECT_EQ(record.owner, w);
    EXPECT_EQ(record.text, "Save untitled timer?");
    EXPECT_EQ(record.caption, "VOR.EXE");
    EXPECT_EQ(record.style, c.style);
    EXPECT_EQ(record.answer, c.expected);
    EXPECT_TRUE(IsWindowEnabled(w)) << "the owner is enabled again";
    EXPECT_EQ(automation::ActiveModal(), nullptr);
}

// A short text under a long caption: the box is wide enough for the caption.
TEST(MessageBoxFrame, IsWideEnoughForItsCaption) {
    // The one-letter text would leave a far narrower box, so the width checked below has to come
    // from the caption.
    const std::string caption = "Couldn't Open File as the caption of a box";
    const HWND box = win16::OpenMessageBox(nullptr, "x", caption, MB_OK);
    ASSERT_NE(box, nullptr);
    QWidget* widget = win16::qt::WidgetOf(box);
    ASSERT_NE(widget, nullptr);
    QFont bold = widget->font();
    bold.setBold(true);
    EXPECT_GT(widget->sizeHint().width(), QFontMetrics(bold).horizontalAdvance(QString::fromStdString(caption)));
    QPushButton* ok = win16::qt::MessageBoxButton(box, IDOK);
    ASSERT_NE(ok, nullptr);
    // click() runs its handlers before it returns, so the answer can be read at once, without
    // pumping events.
    ok->click();
    EXPECT_EQ(win16::MessageBoxAnswer(box), IDOK);
}

// A path of any length, with no blank to break at, is shown whole: the box stays on
// the screen and grows in height; Ctrl+C copies the text as it was given.
TEST(MessageBoxFrame, ALongPathWrapsWhole) {
    // Each piece is 24 characters, so the loop stops after 25 of them at exactly 600.
    std::string path;
    while (path.size() < 600) path += "/client-projects-archive";
    const std::string text = "This timer appends its activity log to\n" + path + "/acme.log\n\nLog to this file?";
    const HWND box = win16::OpenMessageBox(nullptr, text, "Warning", MB_YESNO | MB_ICONQUESTION);
    ASSERT_NE(box, nullptr);
    QWidget* widget = win16::qt::WidgetOf(box);
    ASSERT_NE(widget, nullptr);
    QLabel* label = widget->findChild<QLabel*>("qt_msgbox_label");
    ASSERT_NE(label, nullptr);
    QString shown = label->text();
    // The label may carry zero-width spaces as places to break the path; without them it must
    // equal the text given. The clipboard check below removes nothing, so a copy that contained
    // them would fail.
    shown.remove(QChar(0x200B));
    EXPECT_EQ(shown.toStdString(), text);
    // The box is never run modally here, so it is brought to its wanted size before anything is
    // measured.
    widget->adjustSize();
    EXPECT_LE(widget->width(), widget->screen()->availableGeometry().width());
    EXPECT_TRUE(label->wordWrap());
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    // Unwrapped, the text is four lines, one of them blank; more than six line heights are reached
    // only if lines wrap.
    EXPECT_GT(label->height(), 6 * label->fontMetrics().lineSpacing());  // the path over several lines

    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(widget, &copy);
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied.toStdString(), text);
    QPushButton* no = win16::qt::MessageBoxButton(box, IDNO);
    ASSERT_NE(no, nullptr);
    no->click();
}

// An empty answer list leaves the choice to the default button: MB_DEFBUTTON2 on Yes and No gives
// IDNO, MB_DEFBUTTON3 on Yes, No and Cancel gives IDCANCEL. NotOffered queues IDOK for a box that
// has no such button and expects the default, IDYES. The names become test names, so they must be
// unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Answers, MessageBoxTest,
    ::testing::Values(BoxCase{"OkDefault", MB_OK, {}, IDOK},
                      BoxCase{"OkCancelAnswered", MB_OKCANCEL, {IDCANCEL}, IDCANCEL},
                      BoxCase{"OkCancelDefault", MB_OKCANCEL, {}, IDOK},
                      BoxCase{"YesNoCancelNo", MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_TASKMODAL, {IDNO}, IDNO},
                      BoxCase{"YesNoCancelDefault", MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_TASKMODAL, {}, IDYES},
                      BoxCase{"YesNoSecondDefault", MB_YESNO | MB_DEFBUTTON2, {}, IDNO},
                      BoxCase{"ThirdDefault", MB_YESNOCANCEL | MB_DEFBUTTON3, {}, IDCANCEL},
                      BoxCase{"NotOffered", MB_YESNO, {IDOK}, IDYES},
                      BoxCase{"SystemModal", MB_OK | MB_ICONHAND | MB_SYSTEMMODAL, {IDOK}, IDOK}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(WindowTest, MessageBoxWithoutOwnerTakesAnswersInTurn) {
    // This fixture does not clear the records itself, and the count of two below depends on it.
    automation::ClearMessageBoxes();
    automation::AnswerMessageBoxes({IDNO, IDYES});
    EXPECT_EQ(MessageBox(nullptr, "WORK.KBX not found.\nCreate new file?", "Warning", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "again", "Warning", MB_YESNO), IDYES);
    ASSERT_EQ(automation::MessageBoxes().size(), 2u);
    EXPECT_EQ(automation::MessageBoxes()[0].owner, nullptr);
}

struct EscapeCase {
    const char* name;
    UINT style;
    int expected;  // 0: Escape does nothing
};

class EscapeTest : public WindowTest, public ::testing::WithParamInterface<EscapeCase> {};

// An OK box has no Cancel, yet Escape answers IDOK there. For Yes and No the expected 0 is also
// what MessageBoxAnswer gives while a box is unanswered, so the test goes on to press N and show
// that the box still takes keys.
TEST_P(EscapeTest, EscapeAnswersCancelWhereThereIsOne) {
    const EscapeCase& c = GetParam();
    HWND box = win16::OpenMessageBox(nullptr, "text", "caption", c.style);
    ASSERT_NE(box, nullptr);
    automation::PressKey(box, VK_ESCAPE);
    EXPECT_EQ(win16::MessageBoxAnswer(box), c.expected);
    if (!c.expected) {
        automation::PressKey(box, 'N');  // the No button's letter
        automation::ProcessEvents(300);  // the button shows itself pressed a moment
        EXPECT_EQ(win16::MessageBoxAnswer(box), IDNO);
    }
    DestroyWindow(box);
}

INSTANTIATE_TEST_SUITE_P(Boxes, EscapeTest,
                         ::testing::Values(EscapeCase{"Ok", MB_OK, IDOK}, EscapeCase{"OkCancel", MB_OKCANCEL, IDCANCEL},
                                           EscapeCase{"YesNoCancel", MB_YESNOCANCEL, IDCANCEL},
                                           EscapeCase{"YesNo", MB_YESNO, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(WindowTest, ModalLoopKeepsDeliveringTicksAndPostedMessagesToTheOwner) {
    HWND w = MakeWindow();
    ShowWindow(w, SW_SHOWNORMAL);
    SetTimer(w, 104, 10, nullptr);
    // Posted before the loop starts, so only the loop can deliver it to the window.
    PostMessage(w, WM_USER + 9, 0, 0);
    bool disabledInside = false;
    int ticks = 0;
    // Returning nullopt leaves each message to its usual handling; the lambda only counts ticks
    // and notes whether the owner is disabled while the loop runs.
    answer = [&](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_TIMER) {
            ++ticks;
            disabledInside = !IsWindowEnabled(hwnd);
        }
        return std::nullopt;
    };
    win16::RunModalLoop(w, [&] { return ticks >= 3; });
    KillTimer(w, 104);
    EXPECT_GE(ticks, 3);
    EXPECT_TRUE(disabledInside);
    EXPECT_TRUE(IsWindowEnabled(w));
    EXPECT_EQ(SeenOf(WM_USER + 9).size(), 1u);
}

TEST_F(WindowTest, ModalLoopSeesKeysBeforeTheyAreDispatched) {
    HWND w = MakeWindow();
    ShowWindow(w, SW_SHOWNORMAL);
    Pump();
    // Drops what showing the window produced, so that the later look for WM_KEYDOWN concerns this
    // key alone.
    Forget();
    win16::qt::SendKey(w, VK_ESCAPE, 0);
    bool escaped = false;
    win16::RunModalLoop(
        nullptr, [&] { return escaped; }, nullptr,
        [&](MSG* msg) {
            // Returning true takes the message out of dispatch, so the window never sees the key;
            // the same assignment makes the end condition hold.
            if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) return escaped = true;
            return false;
        });
    EXPECT_TRUE(SeenOf(WM_KEYDOWN).empty());
}

TEST_F(WindowTest, QuitMessageEndsAModalLoopAndStaysForTheLoopBelow) {
    PostQuitMessage(5);
    // The condition never holds, so only the quit message can end this loop.
    win16::RunModalLoop(nullptr, [] { return false; });
    MSG msg;
    // Finding WM_QUIT with its code 5 shows that the loop passed it on; PM_REMOVE also keeps it
    // from ending the loop of a later test.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 5u);
}

namespace {

// A hook is a plain function with no context argument, so the test shares its message number and
// results through these variables.
UINT filteredMessage;
std::vector<WPARAM> filtered;

// Takes only the registered message, sent to no window and seen by a dialog's or message box's
// loop; returning TRUE marks it as handled, 0 lets it pass.
LRESULT CALLBACK TakeFilteredMessage(int code, WPARAM, LPARAM lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code != MSGF_DIALOGBOX || msg->hwnd || msg->message != filteredMessage) return 0;
    filtered.push_back(msg->wParam);
    return TRUE;
}

}  // namespace

// A message with no window, which a modal loop could only drop, goes to the program's
// filter; once unhooked, the filter hears nothing more.
TEST_F(WindowTest, ModalLoopOffersItsMessagesToTheFilter) {
    filteredMessage = RegisterWindowMessage("TestFiltered");
    ASSERT_GE(filteredMessage, 0xC000u);
    filtered.clear();
    HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, TakeFilteredMessage, nullptr, GetCurrentTask());
    ASSERT_NE(hook, nullptr);
    // Each message is posted before its box opens, so it is waiting when the box's loop starts.
    // The hook records 7 and is then removed; 8 goes through a second box unrecorded, which leaves
    // {7}.
    for (WPARAM value : {7u, 8u}) {
        EXPECT_TRUE(PostAppMessage(GetCurrentTask(), filteredMessage, value, 0));
        automation::AnswerMessageBoxes({IDOK});
        EXPECT_EQ(MessageBox(nullptr, "text", "caption", MB_OK), IDOK);
        if (value == 7u) {
            EXPECT_TRUE(UnhookWindowsHookEx(hook));
        }
    }
    EXPECT_EQ(filtered, std::vector<WPARAM>{7u});
}
