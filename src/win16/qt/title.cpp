/*
 * Sets window captions and, on X only, writes window properties over the toolkit's own xcb
 * connection. ShowTitle hangs an event filter on the window at its first call; from then on the
 * filter blanks the name properties whenever the window is shown, gets a new id or changes its
 * title while that title is empty. ShowFixedFrame needs a window handle and does nothing until
 * there is one.
 */
#include "qt/title.h"

#include <xcb/xcb.h>

#include <QEvent>
#include <QVariant>
#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <cstring>

#include "qt/plain_text.h"

namespace win16::qt {
namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    // The 0 lets the server create a name it does not know yet, so XCB_ATOM_NONE stands for a
    // failed request.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// On X the toolkit writes the program's name into both name properties of a window
// whose title is empty; they are emptied again after it.
void ClearNameProperties(QWidget* window) {
    if (QGuiApplication::platformName() != "xcb" || !window->windowHandle()) return;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
    const xcb_atom_t netName = Atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = Atom(connection, "UTF8_STRING");
    if (netName != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netName, utf8, 8, 0, "");
    // xcb only queues requests; without the flush they could sit in its buffer until something
    // else sends them.
    xcb_flush(connection);
}

class EmptyTitleKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* window = static_cast<QWidget*>(watched);
        switch (e->type()) {
            case QEvent::Show:
            case QEvent::WinIdChange:
            case QEvent::WindowTitleChange:
                if (window->windowTitle().isEmpty()) ClearNameProperties(window);
                break;
            default:
                break;
        }
        // False lets the event go on to the window: the filter only watches.
        return false;
    }
};

}  // namespace

void ShowFixedFrame(QWidget* window, bool closable) {
    if (QGuiApplication::platformName() != "xcb" || !window->windowHandle()) return;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    const xcb_atom_t hints = Atom(connection, "_MOTIF_WM_HINTS");
    if (hints == XCB_ATOM_NONE) return;
    // Closable gives functions 0x24 and decorations 0x1A; otherwise they are 0x04 and 0x0A. The
    // flags are 3 both times, marking both fields as set.
    enum : uint32_t { kFunctions = 1, kDecorations = 2 };
    enum : uint32_t { kMove = 0x04, kClose = 0x20 };
    enum : uint32_t { kBorder = 0x02, kTitle = 0x08, kMenu = 0x10 };
    // flags, functions, decorations, input mode, status
    const uint32_t value[5] = {kFunctions | kDecorations, closable ? kMove | kClose : kMove,
                               closable ? kBorder | kTitle | kMenu : kBorder | kTitle, 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), hints,
                        hints, 32, 5, value);
    xcb_flush(connection);
}

void ShowTitle(QWidget* window, const QString& text) {
    static const char kKept[] = "kbxEmptyTitleKept";
    if (!window->property(kKept).toBool()) {
        // The keeper is the window's child and goes with it; the property keeps later calls from
        // adding another. It is installed before the title is set, so it sees that change too.
        window->installEventFilter(new EmptyTitleKeeper(window));
        window->setProperty(kKept, true);
    }
    window->setWindowTitle(PlainTitle(text));
}

}  // namespace win16::qt
