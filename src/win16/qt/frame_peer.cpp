#include "qt/frame_peer.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cctype>

#include "qt/accessibility.h"
#include "qt/canvas.h"
#include "qt/eventloop.h"
#include "qt/icon.h"
#include "qt/input.h"
#include "qt/text.h"
#include "qt/window_peers.h"

namespace win16::qt {

namespace {

// The program's pixels are the same in an active window and an inactive one: of the
// frame and its client area only the bar and the controls are told, to show the
// change. The toolkit would draw the whole window again at each activation.
bool TellActivation(QWidget* widget, QEvent* e) {
    if (e->type() != QEvent::WindowActivate && e->type() != QEvent::WindowDeactivate) return false;
    for (QObject* child : widget->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control && control->isVisible() && !control->isWindow()) QCoreApplication::sendEvent(control, e);
    }
    return true;
}

}  // namespace

class FrameWidget : public QWidget {
public:
    FramePeer* owner = nullptr;

protected:
    bool event(QEvent* e) override { return TellActivation(this, e) || QWidget::event(e); }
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
        // The desktop's colours changed (a dark scheme at dusk): all of it is drawn
        // again in the new ones.
        if (e->type() == QEvent::PaletteChange && owner) owner->ColoursChanged();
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
    FramePeer* owner = nullptr;

protected:
    bool event(QEvent* e) override { return TellActivation(this, e) || QWidget::event(e); }
    // The keyboard focus changes none of them either: the program draws its own focus.
    void focusInEvent(QFocusEvent*) override {}
    void focusOutEvent(QFocusEvent*) override {}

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

// Where a window the program places goes: onto the work area of the screen it covers
// most (the nearest one where it covers none), whole where it fits, and shrunk to the
// work area where it does not, so that its title bar can always be reached. A
// placement from a larger or less dense desktop, or a damaged one, comes back into view.
QRect OntoWorkArea(const QRect& outer) {
    const QScreen* chosen = nullptr;
    qint64 chosenCover = 0, chosenDistance = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        const QRect common = area.intersected(outer);
        const qint64 cover = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        const qint64 dx = std::max({0, area.left() - outer.right(), outer.left() - area.right()});
        const qint64 dy = std::max({0, area.top() - outer.bottom(), outer.top() - area.bottom()});
        const qint64 distance = dx * dx + dy * dy;
        if (!chosen || cover > chosenCover || (cover == 0 && chosenCover == 0 && distance < chosenDistance))
            chosen = screen, chosenCover = cover, chosenDistance = distance;
    }
    if (!chosen) return outer;
    const QRect area = chosen->availableGeometry();
    const int width = std::min(outer.width(), area.width()), height = std::min(outer.height(), area.height());
    return QRect(std::clamp(outer.left(), area.left(), area.right() + 1 - width),
                 std::clamp(outer.top(), area.top(), area.bottom() + 1 - height), width, height);
}

QColor ColourOf(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

FramePeer::FramePeer(const driver::PeerRequest& request, driver::WindowEvents& events)
    : WidgetPeer(request, events), background_(ColourOf(request.background)) {
    auto frame = std::make_unique<FrameWidget>();
    frame_ = frame.get();
    frame_->owner = this;
    // Before the menu bar, which waits for the desktop's fonts: the icon decodes meanwhile.
    if (request.icon) frame_->setWindowIcon(WindowIconOf(request.icon));
    if (request.hasMenu) bar_ = std::make_unique<MenuBar>(events, request.menu, frame_, Context());
    client_ = new ClientArea(frame_);
    client_->owner = this;

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // CW_USEDEFAULT: the desktop chooses, as the window system did for the program.
    const bool defaultSize = request.width == CW_USEDEFAULT;
    frame_->resize(defaultSize ? screen.width() / 2 : std::max(request.width, 1),
                   defaultSize ? screen.height() / 2 : std::max(request.height, 1));
    if (request.x != CW_USEDEFAULT) frame_->move(request.x, request.y);
    Attach(std::move(frame));
    TakeInputOf(client_);
    // Keys go to the window itself until the program or a click gives a control the
    // focus; the toolkit would give it to the first button.
    client_->setFocus(Qt::OtherFocusReason);
    Layout();
}

FramePeer::~FramePeer() { FramePeer::Detach(); }

QWidget* FramePeer::ClientWidget() const { return client_; }

void FramePeer::SetEnabled(bool enabled) { enabled_ = enabled; }

void FramePeer::Show(int cmdShow) {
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
        const SIZE least = Events().MinimumTrackSize();
        if (!frame_) return;
        minimumOuter_ = QSize(least.cx, least.cy);
    }
    ApplyMinimumSize();
    const bool wasHidden = frame_->isHidden();
    // A window first shown minimized or maximized has not been where the program
    // placed it: the desktop would restore it elsewhere.
    if (wasHidden && (state & (Qt::WindowMinimized | Qt::WindowMaximized)) && placed_.isValid()) restoreTo_ = placed_;
    frame_->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    frame_->setWindowState(state);
    lastState_ = frame_->windowState();
    if (!std::exchange(shown_, true)) {
        // The first size and move notifications come before the window is first shown
        // and painted.
        Layout();
        Events().Resized(true);
        Moved();
    }
    if (wasHidden) Events().PaintNeeded(nullptr, true);
    if (!frame_) return;  // destroyed by a size handler
    frame_->show();
    ApplyOuterSize();
    if (activate && !(state & Qt::WindowMinimized)) frame_->activateWindow();
}

bool FramePeer::IsMinimized() const { return frame_ && frame_->isMinimized(); }
bool FramePeer::IsMaximized() const { return frame_ && frame_->isMaximized(); }

// A top-level window grows no larger than the desktop and its frame, as the window
// system's largest tracking size allows: a rectangle from a damaged file would
// otherwise ask for gigabytes of backing store. Then it is kept on a work area.
void FramePeer::Move(int x, int y, int width, int height) {
    if (!frame_) return;
    const QRect outer = frame_->frameGeometry(), inner = frame_->geometry();
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    width = std::min(width, desktop.width() + (outer.width() - inner.width()));
    height = std::min(height, desktop.height() + (outer.height() - inner.height()));
    const QRect onScreen = OntoWorkArea(QRect(x, y, width, height));
    x = onScreen.x();
    y = onScreen.y();
    width = onScreen.width();
    height = onScreen.height();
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

RECT FramePeer::WindowRect() const {
    if (!frame_) return RECT{0, 0, 0, 0};
    const QRect r = frame_->frameGeometry();
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void FramePeer::Focus() {
    if (client_) client_->setFocus(Qt::OtherFocusReason);
}

void FramePeer::PlaceFrame(POINT corner) {
    if (frame_) frame_->move(corner.x, corner.y);
}

RECT FramePeer::WorkAreaAt(POINT point) const {
    const QScreen* screen = QGuiApplication::screenAt(QPoint(point.x, point.y));
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect r = screen->availableGeometry();
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void FramePeer::SetTopmost(bool topmost) {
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

void FramePeer::BringToTop() {
    if (!frame_) return;
    if (frame_->isMinimized()) frame_->setWindowState(frame_->windowState() & ~Qt::WindowMinimized);
    frame_->raise();
    frame_->activateWindow();
}

bool FramePeer::IsTopmost() const { return frame_ && frame_->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

// The program paints from its queue.
void FramePeer::Invalidate() { WakeUp(); }

std::unique_ptr<driver::Canvas> FramePeer::OpenCanvas(const std::vector<RECT>* clip) {
    if (!client_) return nullptr;
    return MakeImageCanvas(image_, clip, client_);
}

void FramePeer::SetMenuItem(UINT id, bool checked, bool grayed) {
    if (bar_) bar_->Update(id, checked, grayed);
}

void FramePeer::OpenMenu(size_t index) {
    if (bar_) bar_->Open(index);
}

void FramePeer::ShowDrawnText(const std::vector<driver::DrawnText>& lines) {
    drawn_ = lines;
    AnnounceDrawnText(client_);
}

void FramePeer::Detach() {
    if (frame_) frame_->owner = nullptr;
    if (client_) client_->owner = nullptr;
    bar_.reset();
    frame_ = nullptr;
    client_ = nullptr;
    WidgetPeer::Detach();
}

// The toolkit limits the inner size; the program's limit is the outer one, so it is
// made good again once the frame is known.
void FramePeer::ApplyMinimumSize() {
    if (!frame_ || !minimumOuter_.isValid() || minimumOuter_.isNull()) return;  // no limit of the program's
    const QRect outer = frame_->frameGeometry(), inner = frame_->geometry();
    QSize least = minimumOuter_;
    if (movedBelow_.isValid()) least = least.boundedTo(movedBelow_);
    const QSize wanted = (least - (outer.size() - inner.size())).expandedTo(QSize(0, 0));
    if (frame_->minimumSize() != wanted) frame_->setMinimumSize(wanted);
}

// Only in the normal state: resizing a minimized or maximized window would undo its
// state, so the size waits until the window is restored.
void FramePeer::ApplyOuterSize() {
    if (!frame_ || !outerSize_.isValid() || !frame_->isVisible()) return;
    if (frame_->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) return;
    const QRect outer = frame_->frameGeometry(), inner = frame_->geometry();
    if (outer == inner) return;
    const QSize wanted = outerSize_ - (outer.size() - inner.size());
    outerSize_ = QSize();
    if (wanted != inner.size()) frame_->resize(wanted.expandedTo(QSize(1, 1)));
    Layout();
}

void FramePeer::Layout() {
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
        grown.fill(background_);
        const QSize old = image_.isNull() ? QSize() : image_.deviceIndependentSize().toSize();
        if (!image_.isNull()) {
            QPainter p(&grown);
            p.drawImage(0, 0, image_);
        }
        image_ = grown;
        const RECT right{old.width(), 0, size.width(), size.height()};
        const RECT below{0, old.height(), size.width(), size.height()};
        Events().PaintNeeded(&right, true);
        Events().PaintNeeded(&below, true);
    }
    awaitingGeometry_ = false;
    Events().Resized(false);
}

void FramePeer::StateChanged() {
    if (!frame_) return;
    if (!IsMinimized()) Events().PaintNeeded(nullptr, true);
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
            Move(normal.x(), normal.y(), normal.width(), normal.height());
        });
    }
    ApplyOuterSize();
    if (!resizes) {
        Events().Resized(false);
        return;
    }
    // One notification tells the new state with its new size, as it comes; a desktop
    // that keeps the size gets it told a moment later.
    awaitingGeometry_ = true;
    QTimer::singleShot(100, Context(), [this] {
        if (!std::exchange(awaitingGeometry_, false)) return;
        ProgramCall call;
        Events().Resized(false);
    });
}

void FramePeer::Moved() {
    ApplyOuterSize();
    ApplyMinimumSize();
    if (client_) Events().Moved();
}

void FramePeer::CloseRequested() { Events().CloseAsked(); }

void FramePeer::ColoursChanged() {
    if (frame_ && shown_) Events().PaintNeeded(nullptr, true);
}

std::unique_ptr<driver::WindowPeer> MakeFramePeer(const driver::PeerRequest& request, driver::WindowEvents& events) {
    return std::make_unique<FramePeer>(request, events);
}

FramePeer* FramePeerOf(HWND hwnd) { return dynamic_cast<FramePeer*>(PeerOf(hwnd)); }

}  // namespace win16::qt
