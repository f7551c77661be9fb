/*
 * Drives one toolkit widget for each program window and finds it again by the window's handle. The
 * constructor enters the peer in a process-wide map, Attach later hands it a widget, and Detach
 * takes the widget away while the peer itself may live on. Calls that need the widget therefore
 * test for it first. ProgramCall counts the calls in progress from the toolkit into the program,
 * which decides how Detach destroys the widget.
 */
#include "qt/widget_peer.h"

#include <QApplication>
#include <QKeyEvent>
#include <map>

#include "qt/accessibility.h"
#include "qt/application.h"
#include "qt/input.h"
#include "qt/text.h"
#include "qt/title.h"

namespace win16::qt {
namespace {

// A count, not a flag, because such calls can nest: the inner one's end must not clear the mark of
// the outer.
int programCalls = 0;

std::map<HWND, WidgetPeer*>& Peers() {
    static std::map<HWND, WidgetPeer*> peers;
    return peers;
}

}  // namespace

ProgramCall::ProgramCall() { ++programCalls; }
ProgramCall::~ProgramCall() { --programCalls; }
bool ProgramCall::Active() { return programCalls > 0; }

WidgetPeer::WidgetPeer(const driver::PeerRequest& request, driver::WindowEvents& events)
    : hwnd_(request.hwnd),
      parent_(request.parent),
      style_(request.style),
      text_(request.text),
      events_(events),
      context_(std::make_unique<QObject>()) {
    EnsureApplication();
    Peers()[hwnd_] = this;
}

WidgetPeer::~WidgetPeer() {
    WidgetPeer::Detach();
    // The entry goes only if it is still this peer's; another may have registered under the same
    // handle since.
    if (auto it = Peers().find(hwnd_); it != Peers().end() && it->second == this) Peers().erase(it);
}

WidgetPeer* WidgetPeer::TopLevel() {
    // The climb stops at a parent handle that is null or has no peer.
    WidgetPeer* peer = this;
    while (WidgetPeer* parent = PeerOf(peer->parent_)) peer = parent;
    return peer;
}

void WidgetPeer::Attach(std::unique_ptr<QWidget> widget, bool takeInput) {
    widget_ = widget.release();  // owned through Detach, or by the parent widget
    // The parent is set before the text is shown, because ShowText treats a widget that is still a
    // window differently.
    if (WidgetPeer* parent = PeerOf(parent_))
        if (QWidget* client = parent->ClientWidget()) widget_->setParent(client);
    if (takeInput) TakeInputOf(widget_);
    if (style_ & WS_DISABLED) widget_->setEnabled(false);
    ShowText(FromAnsi(text_));
}

void WidgetPeer::TakeInputOf(QWidget* widget) { RegisterInputWidget(widget, this); }

void WidgetPeer::ShowText(const QString& text) {
    if (!widget_) return;
    if (widget_->isWindow())
        ShowTitle(widget_, text);
    else
        widget_->setWindowTitle(text);
}

void WidgetPeer::SetText(const std::string& text) {
    text_ = text;
    ShowText(FromAnsi(text));
}

void WidgetPeer::SetEnabled(bool enabled) {
    if (!widget_) return;
    // A control that loses its focus so leaves it with its window, not with the next
    // control, as the toolkit would choose.
    if (!enabled && widget_->hasFocus() && parent_) TopLevel()->Focus();
    widget_->setEnabled(enabled);
}

// Asks for the widget's own state: isEnabled() would also be false when only a parent is disabled.
bool WidgetPeer::IsEnabled() const { return widget_ && !widget_->testAttribute(Qt::WA_ForceDisabled); }

void WidgetPeer::Show(int cmdShow) {
    if (!widget_) return;
    if (cmdShow == SW_HIDE)
        widget_->hide();
    else
        widget_->show();
}

bool WidgetPeer::IsShown() const { return widget_ && !widget_->isHidden(); }

void WidgetPeer::Move(int x, int y, int width, int height) {
    if (widget_) widget_->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
}

RECT WidgetPeer::WindowRect() const {
    if (!widget_) return RECT{0, 0, 0, 0};
    // The widget's own corner, without the window manager's frame. At (100, 50) and sized 200 by
    // 80 it gives right 300 and bottom 130, both just outside.
    const QPoint o = widget_->mapToGlobal(QPoint(0, 0));
    return RECT{o.x(), o.y(), o.x() + widget_->width(), o.y() + widget_->height()};
}

RECT WidgetPeer::ClientRect() const {
    QWidget* client = ClientWidget();
    return client ? RECT{0, 0, client->width(), client->height()} : RECT{0, 0, 0, 0};
}

POINT WidgetPeer::ClientOrigin() const {
    QWidget* client = ClientWidget();
    if (!client) return POINT{0, 0};
    const QPoint o = client->mapToGlobal(QPoint(0, 0));
    return POINT{o.x(), o.y()};
}

void WidgetPeer::Focus() {
    if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

void WidgetPeer::BringToTop() {
    if (!widget_) return;
    widget_->window()->raise();
    widget_->window()->activateWindow();
}

void WidgetPeer::Invalidate() {
    if (widget_) widget_->update();
}

// A lone Windows-1252 0xE9 looks like the lead of three bytes and waits; a following 'a' is no
// continuation byte, so 0xE9 is typed by itself first.
void WidgetPeer::TypeCharacter(unsigned char c) {
    // A character of several UTF-8 bytes arrives one WM_CHAR per byte.
    if (!pendingCharacter_.empty() && (c & 0xC0) != 0x80) TypePending();
    pendingCharacter_.push_back(static_cast<char>(c));
    const auto lead = static_cast<unsigned char>(pendingCharacter_[0]);
    // For 0xC3 0xA9 the lead asks for 2 bytes, so the first call only stores and the second types.
    const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (pendingCharacter_.size() >= need) TypePending();
}

void WidgetPeer::TypePending() {
    const QString text = FromAnsi(pendingCharacter_);
    // Emptied before the key event goes out, so that a character typed from within it starts
    // afresh.
    pendingCharacter_.clear();
    // Control characters did their work as keys (Backspace, Return ...).
    if (!widget_ || text.isEmpty() || text[0].unicode() < 0x20 || text[0].unicode() == 0x7F) return;
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    ProgramCall call;
    SendPastFilter(widget_, &press);
}

void WidgetPeer::SetLabel(const std::string& label) {
    if (widget_) widget_->setAccessibleName(WithoutMnemonic(FromAnsi(label)));
}

void WidgetPeer::Detach() {
    // The context goes first, ending its signal connections before hiding the widget can set any
    // off.
    context_.reset();
    if (!widget_) return;
    UnregisterInputWidgets(this);
    QWidget* widget = widget_;
    // Cleared before hide(), so that calls arriving during it find no widget.
    widget_ = nullptr;
    widget->hide();
    // Inside a toolkit event the widget may still be in use further up the stack.
    if (ProgramCall::Active())
        widget->deleteLater();
    else
        delete widget;
}

WidgetPeer* PeerOf(HWND hwnd) {
    if (!hwnd) return nullptr;
    auto it = Peers().find(hwnd);
    return it == Peers().end() ? nullptr : it->second;
}

QWidget* WidgetOf(HWND hwnd) {
    WidgetPeer* peer = PeerOf(hwnd);
    return peer ? peer->Widget() : nullptr;
}

}  // namespace win16::qt
