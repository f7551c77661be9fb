// Typing and pasting into a dialog's controls for a test, through the real keyboard
// path: the dialog loop sees each key, and the control gets it as from a user.
#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "qt/text.h"
#include "qt/widget_peer.h"
#include "testing/observer.h"
#include "testing/toolkit_events.h"
#include "user/dialog.h"

namespace win16::qt {
namespace {

// The control, with the focus as the dialog's keyboard gives it (an edit's text
// selected, so that typing replaces it) unless it has the focus already.
QWindow* FocusForInput(HWND control) {
    testing::NoteUse();
    Window* w = FromHandle(control);
    QWidget* widget = WidgetOf(control);
    if (!w || !widget || !widget->window()->windowHandle()) return nullptr;
    if (GetFocus() != control) FocusControl(*w);
    return widget->window()->windowHandle();
}

int KeyOf(QChar c) {
    const char16_t u = c.toUpper().unicode();
    if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ' ') return u;
    return Qt::Key_unknown;
}

}  // namespace
}  // namespace win16::qt

namespace automation {

void TypeText(HWND control, const std::string& text) {
    QWindow* window = win16::qt::FocusForInput(control);
    if (!window) return;
    const QString all = win16::qt::FromAnsi(text);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const qsizetype units = all[i].isHighSurrogate() && i + 1 < all.size() ? 2 : 1;
        const QString character = all.mid(i, units);
        const int key = win16::qt::KeyOf(all[i]);
        qt_handleKeyEvent(window, QEvent::KeyPress, key, Qt::NoModifier, character);
        qt_handleKeyEvent(window, QEvent::KeyRelease, key, Qt::NoModifier, character);
        ProcessEvents();
        i += units - 1;
        if (!IsWindow(control)) return;
    }
}

void PasteText(HWND control, const std::string& text) {
    if (!win16::qt::FocusForInput(control)) return;
    QGuiApplication::clipboard()->setText(win16::qt::FromAnsi(text));
    PressKey(control, 'V', kControl);
    ProcessEvents();
}

}  // namespace automation
