// The window of a dialog: a frame window whose messages the dialog manager handles.
#include <QApplication>
#include <QFontMetrics>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "qt/dialog_font.h"
#include "qt/frame_window.h"
#include "qt/static_control.h"
#include "qt/text.h"
#include "qt/title.h"
#include "user/button.h"
#include "user/dialog.h"
#include "user/dialog_layout.h"
#include "user/edit.h"

namespace win16 {
namespace {

// A narrow template would have its caption cut to a letter or two: the frame is made
// as wide as the caption needs, the controls keep their places.
int CaptionWidth(const QWidget& frame, const std::string& caption) {
    constexpr int kTitleBarExtras = 160;  // the desktop's icon and buttons beside the text
    QFont bold = frame.font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(qt::FromAnsi(caption)) + kTitleBarExtras;
}

RECT RectOf(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

class DialogWindow final : public qt::FrameWindow {
public:
    DialogWindow(const CreateParams& params, DialogState& state, HWND owner, int fontSize)
        : FrameWindow(params), state_(state), clientPosition_(params.x, params.y),
          closable_(params.style & WS_SYSMENU) {
        QWidget* frame = Widget();
        Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (closable_) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        frame->setWindowFlags(flags);
        frame->setFixedSize(std::max({params.width, CaptionWidth(*frame, params.text), 1}), std::max(params.height, 1));
        // The controls made later inherit it.
        frame->setFont(qt::DialogFontAt(fontSize));
        frame->move(clientPosition_);
        frame->winId();
        if (QWidget* ownerWidget = qt::WidgetOf(owner); ownerWidget && ownerWidget->window()->windowHandle())
            frame->windowHandle()->setTransientParent(ownerWidget->window()->windowHandle());
        // The default look follows the focus, however it moves.
        QObject::connect(qApp, &QApplication::focusChanged, Context(), [this](QWidget*, QWidget* now) {
            qt::WidgetWindow* w = now ? qt::InputWindowOf(now) : nullptr;
            if (!w || w->TopLevel() != this) return;
            qt::ProgramCall call;
            ShowDefaultButton(*this, state_, w);
        });
    }

    LRESULT Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) override {
        return DialogProc(*this, state_, msg, wParam, lParam);
    }

    void Show(int cmdShow) override {
        const bool wasHidden = !IsShown();
        FrameWindow::Show(cmdShow);
        QWidget* frame = Widget();
        if (!frame || !wasHidden || cmdShow == SW_HIDE) return;
        // After the toolkit has written its own hints at the show.
        qt::ShowFixedFrame(frame, closable_);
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
    DialogState& state_;
    QPoint clientPosition_;
    bool closable_;
};

}  // namespace

std::unique_ptr<Window> MakeDialogWindow(const CreateParams& params, DialogState& state, HWND owner, int fontSize) {
    return std::make_unique<DialogWindow>(params, state, owner, fontSize);
}

ControlKind KindOf(Window& control) {
    if (dynamic_cast<EditControl*>(&control)) return ControlKind::Edit;
    if (dynamic_cast<CheckControl*>(&control)) return ControlKind::CheckButton;
    auto* w = dynamic_cast<qt::WidgetWindow*>(&control);
    QWidget* widget = w ? w->Widget() : nullptr;
    if (qobject_cast<QPushButton*>(widget)) return ControlKind::PushButton;
    if (dynamic_cast<qt::StaticControl*>(widget)) return ControlKind::Static;
    return ControlKind::Other;
}

}  // namespace win16
