// Message boxes answered through their own buttons, and recorded.
#include <QPushButton>
#include <QTimer>

#include "qt/msgbox.h"
#include "qt/widget_peer.h"
#include "testing/observer.h"
#include "testing/toolkit_events.h"
#include "user/msgbox.h"

namespace win16::testing {
namespace {

// Presses the button of that answer; with none, or one the box does not offer, Return,
// as a user who only confirms takes the default button.
void Press(HWND box, std::optional<int> answer) {
    if (MessageBoxGone(box) || MessageBoxAnswer(box)) return;
    if (QPushButton* button = answer ? qt::MessageBoxButton(box, *answer) : nullptr) {
        button->click();
        return;
    }
    QWidget* widget = qt::WidgetOf(box);
    if (QWindow* window = widget ? widget->windowHandle() : nullptr) {
        qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        qt_handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    }
}

}  // namespace

// Once the box's loop runs.
void TestObserver::MessageBoxShown(HWND box) {
    if (!Active()) return;
    std::optional<int> answer;
    if (!boxAnswers.empty()) {
        answer = boxAnswers.front();
        boxAnswers.pop_front();
    }
    if (!boxActions.empty()) {
        boxActions.front()();
        boxActions.pop_front();
    }
    if (QWidget* widget = qt::WidgetOf(box)) QTimer::singleShot(0, widget, [box, answer] { Press(box, answer); });
}

void TestObserver::MessageBoxAnswered(HWND owner, const std::string& text, const std::string& caption, UINT style,
                                      int answer) {
    if (Active()) boxes.push_back(automation::MessageBoxRecord{owner, text, caption, style, answer});
}

}  // namespace win16::testing

namespace automation {

using win16::testing::Observer;

void AnswerMessageBoxes(std::vector<int> answers) {
    win16::testing::NoteUse();
    Observer().boxAnswers.insert(Observer().boxAnswers.end(), answers.begin(), answers.end());
}

const std::vector<MessageBoxRecord>& MessageBoxes() { return Observer().boxes; }

void ClearMessageBoxes() {
    win16::testing::NoteUse();
    Observer().boxes.clear();
    Observer().boxAnswers.clear();
    Observer().boxActions.clear();
}

void WhileNextMessageBoxIsOpen(std::function<void()> action) {
    win16::testing::NoteUse();
    Observer().boxActions.push_back(std::move(action));
}

}  // namespace automation
