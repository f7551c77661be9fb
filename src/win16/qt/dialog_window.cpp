// The peer of a dialog: a fixed frame whose controls draw in the dialog font.
#include <QApplication>
#include <QFontMetrics>
#include <QWindow>
#include <algorithm>

#include "qt/dialog_font.h"
#include "qt/frame_peer.h"
#include "qt/text.h"
#include "qt/title.h"
#include "qt/window_peers.h"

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

class DialogPeer final : public FramePeer {
public:
    DialogPeer(const driver::PeerRequest& request, driver::WindowEvents& events)
        : FramePeer(request, events), closable_(request.style & WS_SYSMENU) {
        QWidget* frame = Widget();
        Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (closable_) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        frame->setWindowFlags(flags);
        frame->setFixedSize(std::max({request.width, CaptionWidth(*frame, request.text), 1}),
                            std::max(request.height, 1));
        // The controls made later inherit it.
        frame->setFont(DialogFontAt(request.fontSize));
        frame->move(request.x, request.y);
        frame->winId();
        if (QWidget* ownerWidget = WidgetOf(request.owner); ownerWidget && ownerWidget->window()->windowHandle())
            frame->windowHandle()->setTransientParent(ownerWidget->window()->windowHandle());
    }

    // After the toolkit has written its own hints at the show.
    void Show(int cmdShow) override {
        const bool wasHidden = !IsShown();
        FramePeer::Show(cmdShow);
        if (Widget() && wasHidden && cmdShow != SW_HIDE) ShowFixedFrame(Widget(), closable_);
    }

private:
    bool closable_;
};

}  // namespace

std::unique_ptr<driver::WindowPeer> MakeDialogPeer(const driver::PeerRequest& request, driver::WindowEvents& events) {
    return std::make_unique<DialogPeer>(request, events);
}

}  // namespace win16::qt
