#include "qt/frame_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cctype>

#include "gdi/dc.h"
#include "qt/canvas.h"
#include "qt/eventloop.h"
#include "qt/icon.h"
#include "qt/input.h"
#include "qt/text.h"
#include "user/class.h"

namespace win16 {

std::unique_ptr<Window> MakeFrameWindow(const CreateParams& params) {
    return std::make_unique<qt::FrameWindow>(params);
}

namespace qt {

class FrameWidget : public QWidget {
public:
    FrameWindow* owner = nullptr;

protected:
    void resizeEvent(QResizeEvent*) override {
        ProgramCall call;
        if (owner) owner->Layout();
    }
    void moveEvent(QMoveEvent*) override {
        ProgramCall call;
        if (owner) owner->Moved();
    }
    void changeEvent(QEvent* e) override {
        QWidget::changeEvent(e);
        ProgramCall call;
        if (e->type() == QEvent::WindowStateChange && owner) owner->StateChanged();
    }
    void closeEvent(QCloseEvent* e) override {
        // The close box asks the program, which decides in its own time.
        e->ignore();
        if (owner) owner->CloseRequested();
    }
};

class ClientArea : public QWidget {
public:
    explicit ClientArea(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
    FrameWindow* owner = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override {
        if (!owner) return;
        // Each invalid rectangle on its own: a tick's few lines are a small part of
        // their bounding box.
        QPainter p(this);
        const QImage& image = owner->Image();
        const qreal ratio = image.devicePixelRatio();
        for (const QRect& r : e->region())
            p.drawImage(QRectF(r), image, QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
    }
};

namespace {

// Where a window whose title bar would be on no screen (a placement from a larger
// desktop, or a damaged one) goes instead: into the nearest screen.
QPoint OnSomeScreen(const QRect& outer) {
    constexpr int kTitleBar = 24;
    const QRect titleBar(outer.topLeft(), QSize(outer.width(), kTitleBar));
    const QScreen* nearest = nullptr;
    qint64 nearestDistance = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        if (area.intersects(titleBar)) return outer.topLeft();
        const qint64 dx = std::max({0, area.left() - titleBar.right(), titleBar.left() - area.right()});
        const qint64 dy = std::max({0, area.top() - titleBar.bottom(), titleBar.top() - area.bottom()});
        const qint64 distance = dx * dx + dy * dy;
        if (!nearest || distance < nearestDistance) nearest = screen, nearestDistance = distance;
    }
    if (!nearest) return outer.topLeft();
    const QRect area = nearest->availableGeometry();
    return QPoint(std::clamp(outer.left(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())),
                  std::clamp(outer.top(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
}

QColor BrushColour(HBRUSH brush) {
    const COLORREF c = BrushColor(brush);
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

}  // namespace

FrameWindow::FrameWindow(const CreateParams& params) : WidgetWindow(params) {
    auto frame = std::make_unique<FrameWidget>();
    frame_ = frame.get();
    frame_->owner = this;
    if (params.menu) bar_ = std::make_unique<MenuBar>(this, params.menu, frame_, Context());
    client_ = new ClientArea(frame_);
    client_->owner = this;
    if (const WindowClass* cls = Class(); cls && cls->icon) frame_->setWindowIcon(IconOf(cls->icon));

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // CW_USEDEFAULT: the desktop chooses, as the window system did for the program.
    const bool defaultSize = params.width == CW_USEDEFAULT;
    frame_->resize(defaultSize ? screen.width() / 2 : std::max(params.width, 1),
                   defaultSize ? screen.height() / 2 : std::max(params.height, 1));
    if (params.x != CW_USEDEFAULT) frame_->move(params.x, params.y);
    Attach(std::move(frame));
    TakeInputOf(client_);
    // Keys go to the window itself until the program or a click gives a control the
    // focus; the toolkit would give it to the first button.
    client_->setFocus(Qt::OtherFocusReason);
    Layout();
}

FrameWindow::~FrameWindow() { FrameWindow::Detach(); }

QWidget* FrameWindow::ClientWidget() const { return client_; }

void FrameWindow::SetEnabled(bool enabled) { enabled_ = enabled; }

void FrameWindow::Show(int cmdShow) {
    if (!frame_) return;
    if (cmdShow == SW_HIDE) {
        frame_->hide();
        return;
    }
    Qt::WindowStates state = frame_->windowState();
    bool activate = true;
    switch (cmdShow) {
        case SW_SHOWMINIMIZED:
            state = Qt::WindowMinimized;
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            state = Qt::WindowMinimized;
            activate = false;
            break;
        case SW_SHOWMAXIMIZED:
            state = Qt::WindowMaximized;
            break;
        case SW_SHOWNOACTIVATE:
            state = Qt::WindowNoState;
            activate = false;
            break;
        case SW_SHOW:
            break;
        case SW_SHOWNA:
            activate = false;
            break;
        default:  // SW_SHOWNORMAL, SW_RESTORE
            state = Qt::WindowNoState;
            break;
    }
    if (!minimumOuter_.isValid()) {
        MINMAXINFO info{};
        Call(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        if (!frame_) return;
        minimumOuter_ = QSize(std::max(info.ptMinTrackSize.x, 0), std::max(info.ptMinTrackSize.y, 0));
    }
    ApplyMinimumSize();
    const bool wasHidden = frame_->isHidden();
    // A window first shown minimized or maximized has not been where the program
    // placed it: the desktop would restore it elsewhere.
    if (wasHidden && (state & (Qt::WindowMinimized | Qt::WindowMaximized)) && placed_.isValid()) restoreTo_ = placed_;
    frame_->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    frame_->setWindowState(state);
    lastState_ = frame_->windowState();
    if (!Paint().sizeSent) {
        // The first size and move notifications come before the window is first shown
        // and painted.
        Layout();
        SendSize(true);
        Moved();
    }
    if (wasHidden) Invalidate(nullptr, true);
    if (!frame_) return;  // destroyed by a size handler
    frame_->show();
    ApplyOuterSize();
    if (activate && !(state & Qt::WindowMinimized)) frame_->activateWindow();
}

bool FrameWindow::IsMinimized() const { return frame_ && frame_->isMinimized(); }
bool FrameWindow::IsMaximized() const { return frame_ && frame_->isMaximized(); }

// A top-level window grows no larger than the desktop and its frame, as the window
// system's largest tracking size allows: a rectangle from a damaged file would
// otherwise ask for gigabytes of backing store.
void FrameWindow::Move(int x, int y, int width, int height, bool) {
    if (!frame_) return;
    const QRect outer = frame_->frameGeometry(), inner = frame_->geometry();
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    width = std::min(width, desktop.width() + (outer.width() - inner.width()));
    height = std::min(height, desktop.height() + (outer.height() - inner.height()));
    const QPoint onScreen = OnSomeScreen(QRect(x, y, width, height));
    x = onScreen.x();
    y = onScreen.y();
    placed_ = QRect(x, y, width, height);
    frame_->move(x, y);
    // The program may place the window smaller than the user may drag it.
    movedBelow_ = QSize(width, height);
    ApplyMinimumSize();
    frame_->resize(std::max(width - (outer.width() - inner.width()), 1),
                   std::max(height - (outer.height() - inner.height()), 1));
    // Before the desktop has framed the window its frame is not known: the outer size
    // is made good once it is, so that a placement read back is the one given.
    if (outer == inner) outerSize_ = QSize(width, height);
    // The program reads its new client size at once, as from its own window system;
    // the desktop's confirmation later changes nothing.
    Layout();
    Moved();
}

RECT FrameWindow::WindowRect() const {
    if (!frame_) return RECT{0, 0, 0, 0};
    const QRect r = frame_->frameGeometry();
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

RECT FrameWindow::ClientRect() const {
    if (!client_ || IsMinimized()) return RECT{0, 0, 0, 0};
    return RECT{0, 0, client_->width(), client_->height()};
}

void FrameWindow::Focus() {
    if (client_) client_->setFocus(Qt::OtherFocusReason);
}

void FrameWindow::SetTopmost(bool topmost) {
    if (!frame_) return;
    Qt::WindowFlags flags = frame_->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, topmost);
    if (QWindow* w = frame_->windowHandle()) {
        // Telling the window itself keeps it shown where it is.
        frame_->overrideWindowFlags(flags);
        w->setFlags(flags);
    } else {
        frame_->setWindowFlags(flags);
    }
}

bool FrameWindow::IsTopmost() const { return frame_ && frame_->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

HMENU FrameWindow::Menu() const { return bar_ ? bar_->Menu() : nullptr; }

void FrameWindow::Invalidate(const RECT* rect, bool erase) {
    if (!client_) return;
    const RECT all{0, 0, client_->width(), client_->height()};
    Paint().Add(rect ? IntersectRects(*rect, all) : all, erase);
    WakeUp();
}

std::unique_ptr<Canvas> FrameWindow::OpenCanvas(const std::vector<RECT>* clip) {
    if (!client_) return nullptr;
    return MakeImageCanvas(image_, clip, client_);
}

LRESULT FrameWindow::DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_ERASEBKGND: {
            const WindowClass* cls = Class();
            if (!cls || !cls->background) return 0;
            const RECT r = ClientRect();
            FillRect(reinterpret_cast<HDC>(wParam), &r, cls->background);
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(Handle(), &ps);
            EndPaint(Handle(), &ps);
            return 0;
        }
        case WM_SYSCHAR:
            if (bar_) bar_->OpenByMnemonic(static_cast<char>(std::tolower(static_cast<int>(wParam & 0xFF))));
            return 0;
        case WM_SYSKEYDOWN:
            if (wParam == VK_F4 && (lParam & (1 << 29)))
                SendMessage(Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
            else if (wParam == VK_F10 && bar_)
                bar_->OpenFirst();
            return 0;
        case WM_SYSKEYUP:
            if (wParam == VK_MENU && (lParam & kAltAlone) && bar_) bar_->OpenFirst();
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(Handle(), WM_CLOSE, 0, 0);
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
            return 0;
        default:
            return Window::DefaultProc(msg, wParam, lParam);
    }
}

void FrameWindow::Detach() {
    if (frame_) frame_->owner = nullptr;
    if (client_) client_->owner = nullptr;
    const HMENU menu = Menu();
    bar_.reset();
    if (menu) DestroyMenuObject(menu);
    frame_ = nullptr;
    client_ = nullptr;
    WidgetWindow::Detach();
}

// The toolkit limits the inner size; the program's limit is the outer one, so it is
// made good again once the frame is known.
void FrameWindow::ApplyMinimumSize() {
    if (!frame_ || !minimumOuter_.isValid() || minimumOuter_.isNull()) return;  // no limit of the program's
    const QRect outer = frame_->frameGeometry(), inner = frame_->geometry();
    QSize least = minimumOuter_;
    if (movedBelow_.isValid()) least = least.boundedTo(movedBelow_);
    const QSize wanted = (least - (outer.size() - inner.size())).expandedTo(QSize(0, 0));
    if (frame_->minimumSize() != wanted) frame_->setMinimumSize(wanted);
}

// Only in the normal state: resizing a minimized or maximized window would undo its
// state, so the size waits until the window is restored.
void FrameWindow::ApplyOuterSize() {
    if (!frame_ || !outerSize_.isValid() || !frame_->isVisible()) return;
    if (frame_->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) return;
    const QRect outer = frame_->frameGeometry(), inner = frame_->geometry();
    if (outer == inner) return;
    const QSize wanted = outerSize_ - (outer.size() - inner.size());
    outerSize_ = QSize();
    if (wanted != inner.size()) frame_->resize(wanted.expandedTo(QSize(1, 1)));
    Layout();
}

void FrameWindow::Layout() {
    if (!frame_) return;
    const int width = frame_->width(), height = frame_->height();
    int barHeight = 0;
    if (bar_ && bar_->Widget()) {
        barHeight = bar_->Widget()->heightForWidth(width);
        if (barHeight < 0) barHeight = bar_->Widget()->sizeHint().height();
        bar_->Widget()->setGeometry(0, 0, width, barHeight);
    }
    client_->setGeometry(0, barHeight, width, std::max(height - barHeight, 0));
    const QSize size = client_->size();
    // The image has the screen's own pixels, so that text is drawn sharp on a dense one.
    const qreal ratio = client_->devicePixelRatioF();
    const QSize pixels = (QSizeF(size.expandedTo(QSize(1, 1))) * ratio).toSize().expandedTo(QSize(1, 1));
    if (image_.size() != pixels || image_.devicePixelRatio() != ratio) {
        // The pixels already drawn stay; what the new size uncovers is to be painted.
        QImage grown(pixels, QImage::Format_RGB32);
        grown.setDevicePixelRatio(ratio);
        grown.fill(Class() && Class()->background ? BrushColour(Class()->background) : QColor(Qt::white));
        const QSize old = image_.isNull() ? QSize() : image_.deviceIndependentSize().toSize();
        if (!image_.isNull()) {
            QPainter p(&grown);
            p.drawImage(0, 0, image_);
        }
        image_ = grown;
        const RECT right{old.width(), 0, size.width(), size.height()};
        const RECT below{0, old.height(), size.width(), size.height()};
        Invalidate(&right, true);
        Invalidate(&below, true);
    }
    awaitingGeometry_ = false;
    SendSize(false);
}

void FrameWindow::StateChanged() {
    if (!frame_) return;
    if (!IsMinimized()) Invalidate(nullptr, true);
    const Qt::WindowStates state = frame_->windowState();
    const bool resizes = ((state ^ lastState_) & Qt::WindowMaximized) != 0;
    lastState_ = state;
    if (!(state & (Qt::WindowMinimized | Qt::WindowMaximized)) && restoreTo_.isValid()) {
        // Once the desktop has framed the restored window again: a maximized one has
        // no borders.
        QTimer::singleShot(100, Context(), [this] {
            if (!frame_ || (frame_->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) return;
            const QRect normal = std::exchange(restoreTo_, QRect());
            if (!normal.isValid()) return;
            ProgramCall call;
            Move(normal.x(), normal.y(), normal.width(), normal.height(), true);
        });
    }
    ApplyOuterSize();
    if (!resizes) {
        SendSize(false);
        return;
    }
    // One notification tells the new state with its new size, as it comes; a desktop
    // that keeps the size gets it told a moment later.
    awaitingGeometry_ = true;
    QTimer::singleShot(100, Context(), [this] {
        if (!std::exchange(awaitingGeometry_, false)) return;
        ProgramCall call;
        SendSize(false);
    });
}

void FrameWindow::Moved() {
    ApplyOuterSize();
    ApplyMinimumSize();
    if (!Paint().sizeSent || !client_) return;
    const POINT o = ClientOrigin();
    if (o.x == lastMove_.x && o.y == lastMove_.y) return;
    lastMove_ = o;
    Call(WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(o.x), static_cast<WORD>(o.y)));
}

void FrameWindow::CloseRequested() {
    if (enabled_) PostMessage(Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
}

void FrameWindow::SendSize(bool always) {
    if (!client_ || (!always && !Paint().sizeSent)) return;
    const WPARAM kind = IsMinimized() ? SIZE_MINIMIZED : IsMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
    const RECT c = ClientRect();
    if (!always && lastSize_.kind == kind && lastSize_.width == c.right && lastSize_.height == c.bottom) return;
    lastSize_ = {kind, c.right, c.bottom};
    Paint().sizeSent = true;
    Call(WM_SIZE, kind, MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
}

}  // namespace qt
}  // namespace win16
