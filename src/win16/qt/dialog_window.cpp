// The peer of a dialog: a fixed frame, placed with its client area where the template
// puts it, whose controls draw in the dialog font.
#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "qt/dialog_font.h"
#include "qt/frame_peer.h"
#include "qt/text.h"
#include "qt/title.h"
#include "qt/window_peers.h"
#include "user/dialog_layout.h"

namespace win16::qt {
namespace {

// A narrow template would have its caption cut to a letter or two: the frame is made
// as wide as the caption needs, the controls keep their places.
int CaptionWidth(const QWidget& frame, const std::string& caption) {
    constexpr int kTitleBarExtras = 160;  // the desktop's icon and buttons beside the text
    QFont bold = frame.font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(FromAnsi(caption)) + kTitleBarExtras;
}

RECT RectOf(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

class DialogPeer final : public FramePeer {
public:
    DialogPeer(const driver::WindowSpec& spec, driver::WindowEvents& events)
        : FramePeer(spec, events), clientPosition_(spec.x, spec.y), closable_(spec.style & WS_SYSMENU) {
        QWidget* frame = Widget();
        Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (closable_) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        frame->setWindowFlags(flags);
        frame->setFixedSize(std::max({spec.width, CaptionWidth(*frame, spec.text), 1}), std::max(spec.height, 1));
        // The controls made later inherit it.
        frame->setFont(DialogFontAt(spec.fontSize));
        frame->move(clientPosition_);
        frame->winId();
        if (QWidget* ownerWidget = WidgetOf(spec.owner); ownerWidget && ownerWidget->window()->windowHandle())
            frame->windowHandle()->setTransientParent(ownerWidget->window()->windowHandle());
    }

    void Show(int cmdShow) override {
        const bool wasHidden = !IsShown();
        FramePeer::Show(cmdShow);
        QWidget* frame = Widget();
        if (!frame || !wasHidden || cmdShow == SW_HIDE) return;
        // After the toolkit has written its own hints at the show.
        ShowFixedFrame(frame, closable_);
        // The client area goes where the template puts it, the frame around it, and the
        // whole frame stays on the screen.
        QRect outer = frame->frameGeometry();
        outer.translate(clientPosition_ - frame->geometry().topLeft());
        QScreen* screen = QGuiApplication::screenAt(outer.center());
        if (!screen) screen = QGuiApplication::primaryScreen();
        const RECT kept = KeepOnScreen(RectOf(outer), RectOf(screen->availableGeometry()));
        frame->move(kept.left, kept.top);
    }

private:
    QPoint clientPosition_;
    bool closable_;
};

}  // namespace

std::unique_ptr<driver::WindowPeer> MakeDialogPeer(const driver::WindowSpec& spec, driver::WindowEvents& events) {
    return std::make_unique<DialogPeer>(spec, events);
}

}  // namespace win16::qt
