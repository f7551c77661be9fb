// Input and window-manager actions of the test library, through the toolkit's own
// event path: the window system's events as a desktop would send them.
#include <QApplication>
#include <QWindow>

#include "qt/eventloop.h"
#include "qt/frame_peer.h"
#include "qt/text.h"
#include "testing/observer.h"
#include "testing/synthetic_input.h"
#include "testing/toolkit_events.h"

namespace win16::qt {
namespace {

// Event times: far enough apart that separate clicks never make a double-click.
int NextTime(int step) {
    // One clock serves all clicks. From the start, a double click is pressed at 2000, released at
    // 2020, pressed at 2040 and released at 2060; the next click begins at 3060.
    static int clock = 1000;
    clock += step;
    return clock;
}


// The widget that a click at client coordinates of the window lands on.
QWidget* TargetOf(HWND hwnd) {
    WidgetPeer* w = PeerOf(hwnd);
    return w ? w->ClientWidget() : nullptr;
}

}  // namespace

void SendClick(HWND hwnd, int x, int y, bool twice) {
    testing::NoteUse();
    QWidget* target = TargetOf(hwnd);
    // A widget whose top-level window has no native window yet cannot receive window events, so
    // nothing is sent.
    if (!target || !target->window()->windowHandle()) return;
    // One negative coordinate is enough to centre both: (-1, 5) on a 100 by 40 widget becomes (50,
    // 20).
    if (x < 0 || y < 0) x = target->width() / 2, y = target->height() / 2;
    QWindow* window = target->window()->windowHandle();
    // Mouse events are given to the top-level window, so the point is moved from the target's
    // coordinates to that window's. With the target at (30, 40) in it, (5, 5) becomes (35, 45).
    const QPoint global = target->mapToGlobal(QPoint(x, y));
    const QPointF local = window->mapFromGlobal(global);
    for (int i = 0; i < (twice ? 2 : 1); ++i) {
        // The first press comes a full second after the previous event, the second only 20 ms
        // after the first release, which is what makes the pair a double click.
        const int step = i == 0 ? 1000 : 20;
        qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                            Qt::NoModifier, NextTime(step));
        // The first button argument is the state after the event, so it is NoButton on release,
        // while the second still names the button that changed.
        qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                            Qt::NoModifier, NextTime(20));
    }
    ProcessPendingEvents();
}

namespace {

int QtKeyOf(int vk) {
    // Letters and digits have the same codes in both key sets, namely their ASCII values.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
    // Both sets number the function keys in sequence, so an offset is enough for F1 to F24.
    if (vk >= VK_F1 && vk <= VK_F1 + 23) return Qt::Key_F1 + (vk - VK_F1);
    switch (vk) {
        case VK_BACK:
            return Qt::Key_Backspace;
        case VK_TAB:
            return Qt::Key_Tab;
        case VK_RETURN:
            return Qt::Key_Return;
        case VK_SHIFT:
            return Qt::Key_Shift;
        case VK_CONTROL:
            return Qt::Key_Control;
        case VK_MENU:
            return Qt::Key_Alt;
        case VK_ESCAPE:
            return Qt::Key_Escape;
        case VK_SPACE:
            return Qt::Key_Space;
        case VK_PRIOR:
            return Qt::Key_PageUp;
        case VK_NEXT:
            return Qt::Key_PageDown;
        case VK_END:
            return Qt::Key_End;
        case VK_HOME:
            return Qt::Key_Home;
        case VK_LEFT:
            return Qt::Key_Left;
        case VK_UP:
            return Qt::Key_Up;
        case VK_RIGHT:
            return Qt::Key_Right;
        case VK_DOWN:
            return Qt::Key_Down;
        case VK_INSERT:
            return Qt::Key_Insert;
        case VK_DELETE:
            return Qt::Key_Delete;
        default:
            return Qt::Key_unknown;
    }
}

// What an X keyboard types for the key.
QString TextOf(int vk, unsigned modifiers) {
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter types a control character: C gives 'C' - 'A' + 1 = 3. With Alt held
        // as well, the plain letter is typed.
        if ((modifiers & automation::kControl) && !(modifiers & automation::kAlt)) return QChar(vk - 'A' + 1);
        return QChar((modifiers & automation::kShift) ? vk : vk - 'A' + 'a');
    }
    // Past the letters, a key pressed with Ctrl carries no text, and the event has only its key
    // code.
    if (modifiers & automation::kControl) return {};
    if ((vk >= '0' && vk <= '9') || vk == VK_SPACE) return QChar(vk);
    switch (vk) {
        case VK_RETURN:
            return QStringLiteral("\r");
        case VK_ESCAPE:
            return QStringLiteral("\x1b");
        case VK_BACK:
            return QStringLiteral("\b");
        case VK_TAB:
            return QStringLiteral("\t");
        default:
            return {};
    }
}

// Presses the modifiers, then the key with its text, and lets go in reverse.
void Key(HWND hwnd, int qtKey, const QString& text, unsigned modifiers) {
    testing::NoteUse();
    WidgetPeer* w = PeerOf(hwnd);
    if (!w || !w->Widget()) return;
    QWidget* top = w->Widget()->window();
    // A key event names only the window, and the toolkit passes it to the focus widget there; a
    // window with a parent must therefore take the focus first. One without a parent leaves the
    // focus where it is.
    if (GetParent(hwnd)) w->Widget()->setFocus(Qt::OtherFocusReason);
    QWindow* window = top->windowHandle();
    if (!window) return;
    struct Modifier {
        unsigned bit;
        int key;
        Qt::KeyboardModifier mod;
    };
    const Modifier order[] = {{automation::kShift, Qt::Key_Shift, Qt::ShiftModifier},
                              {automation::kControl, Qt::Key_Control, Qt::ControlModifier},
                              {automation::kAlt, Qt::Key_Alt, Qt::AltModifier}};
    // The modifiers down so far, sent with each event. For Shift and Ctrl, the presses carry
    // Shift, then Shift and Ctrl; the key carries both.
    Qt::KeyboardModifiers held;
    for (const Modifier& m : order) {
        if (!(modifiers & m.bit)) continue;
        held |= m.mod;
        qt_handleKeyEvent(window, QEvent::KeyPress, m.key, held);
        // Each event is worked off before the next is sent, so the program sees the modifier down
        // before the key arrives.
        ProcessPendingEvents();
    }
    qt_handleKeyEvent(window, QEvent::KeyPress, qtKey, held, text);
    ProcessPendingEvents();
    qt_handleKeyEvent(window, QEvent::KeyRelease, qtKey, held, text);
    ProcessPendingEvents();
    for (auto it = std::rbegin(order); it != std::rend(order); ++it) {
        if (!(modifiers & it->bit)) continue;
        // Removed before the event is sent, so a release no longer lists its own modifier: Ctrl
        // goes up with Shift still held, then Shift with none.
        held &= ~it->mod;
        qt_handleKeyEvent(window, QEvent::KeyRelease, it->key, held);
        ProcessPendingEvents();
    }
}

}  // namespace

void SendKey(HWND hwnd, int virtualKey, unsigned modifiers) {
    Key(hwnd, QtKeyOf(virtualKey), TextOf(virtualKey, modifiers), modifiers);
}

}  // namespace win16::qt

namespace automation {

using namespace win16::qt;

// Input is delivered before the call returns, as the loop that runs would deliver it.
void Click(HWND window, int x, int y) {
    SendClick(window, x, y, false);
    ProcessEvents();
}

void DoubleClick(HWND window, int x, int y) {
    SendClick(window, x, y, true);
    ProcessEvents();
}

void PressKey(HWND window, int virtualKey, unsigned modifiers) {
    SendKey(window, virtualKey, modifiers);
    ProcessEvents();
}

void TypeChar(HWND window, char c, unsigned modifiers) {
    // Through unsigned char, so that characters above 127 do not become negative where char is
    // signed.
    const auto u = static_cast<unsigned char>(c);
    // A character that is no letter, digit or space keeps the unknown key and is carried by its
    // text alone.
    int key = Qt::Key_unknown;
    if (u >= 'a' && u <= 'z') key = Qt::Key_A + (u - 'a');
    if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ' ') key = u;
    // The text is the given character whatever the modifiers are, whereas PressKey derives its
    // text from them.
    Key(window, key, FromAnsi(std::string(1, c)), modifiers);
    ProcessEvents();
}

void ResizeClient(HWND window, int width, int height) {
    win16::testing::NoteUse();
    FramePeer* f = FramePeerOf(window);
    if (!f || !f->Widget()) return;
    // The menu bar lies inside the frame widget, so its height is added to the client height: a 22
    // pixel bar makes a 300 by 200 client a 300 by 222 widget. The height is asked for the new
    // width because a narrow bar may wrap; a negative reply counts as 0.
    const int bar = f->Bar() && f->Bar()->Widget() ? f->Bar()->Widget()->heightForWidth(width) : 0;
    f->Widget()->resize(width, height + std::max(bar, 0));
    ProcessPendingEvents();
}

void MoveTo(HWND window, int x, int y) {
    win16::testing::NoteUse();
    if (QWidget* w = WidgetOf(window)) w->move(x, y);
    ProcessPendingEvents();
}

void Minimize(HWND window) {
    win16::testing::NoteUse();
    // Only the maximized bit is exchanged for the minimized one; other state bits, such as full
    // screen, are kept. Maximize does the reverse.
    if (QWidget* w = WidgetOf(window))
        w->setWindowState((w->windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized);
    ProcessPendingEvents();
}

void Maximize(HWND window) {
    win16::testing::NoteUse();
    if (QWidget* w = WidgetOf(window))
        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    ProcessPendingEvents();
}

void Restore(HWND window) {
    win16::testing::NoteUse();
    // Clears both bits, so a window leaves either state in one step.
    if (QWidget* w = WidgetOf(window))
        w->setWindowState(w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    ProcessPendingEvents();
}

void Uncover(HWND window) {
    win16::testing::NoteUse();
    // Another window went away: what it covered is to be painted again, on a fresh
    // background, as the window system asks.
    InvalidateRect(window, nullptr, TRUE);
    // The platform's own region is marked above, and this asks the toolkit for a paint event. It
    // is only scheduled: no events are processed here, so the paint comes with the next
    // ProcessEvents.
    if (QWidget* w = WidgetOf(window)) w->update();
}

}  // namespace automation
