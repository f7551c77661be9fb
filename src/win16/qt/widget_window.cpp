#include "qt/widget_window.h"


#include <QApplication>
#include <QKeyEvent>

#include "qt/application.h"
#include "qt/input.h"
#include "qt/text.h"
#include "qt/title.h"
#include "user/message.h"

namespace win16::qt {
namespace {
int programCalls = 0;
}

ProgramCall::ProgramCall() { ++programCalls; }
ProgramCall::~ProgramCall() { --programCalls; }
bool ProgramCall::Active() { return programCalls > 0; }

WidgetWindow::WidgetWindow(const CreateParams& params) : Window(params), context_(std::make_unique<QObject>()) {
    EnsureApplication();
}

WidgetWindow::~WidgetWindow() { WidgetWindow::Detach(); }

QWidget* WidgetWindow::ParentWidget(const CreateParams& params) {
    auto* parent = dynamic_cast<WidgetWindow*>(params.parent);
    return parent ? parent->ClientWidget() : nullptr;
}

void WidgetWindow::Attach(std::unique_ptr<QWidget> widget, bool takeInput) {
    widget_ = widget.release();  // owned through Detach, or by the parent widget
    if (Parent()) {
        if (QWidget* parent = static_cast<WidgetWindow*>(Parent())->ClientWidget()) widget_->setParent(parent);
    }
    if (takeInput) TakeInputOf(widget_);
    if (Style() & WS_DISABLED) widget_->setEnabled(false);
    ShowText(FromAnsi(Text()));
}

void WidgetWindow::TakeInputOf(QWidget* widget) { RegisterInputWidget(widget, this); }

void WidgetWindow::ShowText(const QString& text) {
    if (!widget_) return;
    if (widget_->isWindow())
        ShowTitle(widget_, text);
    else
        widget_->setWindowTitle(text);
}

void WidgetWindow::SetText(const std::string& text) {
    Window::SetText(text);
    ShowText(FromAnsi(text));
}

void WidgetWindow::SetEnabled(bool enabled) {
    if (!widget_) return;
    // A control that loses its focus so leaves it with its window, not with the next
    // control, as the toolkit would choose.
    if (!enabled && widget_->hasFocus() && Parent())
        if (auto* top = dynamic_cast<WidgetWindow*>(TopLevel())) top->Focus();
    widget_->setEnabled(enabled);
}

bool WidgetWindow::IsEnabled() const { return widget_ && !widget_->testAttribute(Qt::WA_ForceDisabled); }

void WidgetWindow::Show(int cmdShow) {
    if (!widget_) return;
    if (cmdShow == SW_HIDE)
        widget_->hide();
    else
        widget_->show();
}

bool WidgetWindow::IsShown() const { return widget_ && !widget_->isHidden(); }

void WidgetWindow::Move(int x, int y, int width, int height, bool) {
    if (widget_) widget_->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
}

RECT WidgetWindow::WindowRect() const {
    if (!widget_) return RECT{0, 0, 0, 0};
    const QPoint o = widget_->mapToGlobal(QPoint(0, 0));
    return RECT{o.x(), o.y(), o.x() + widget_->width(), o.y() + widget_->height()};
}

RECT WidgetWindow::ClientRect() const {
    QWidget* client = ClientWidget();
    return client ? RECT{0, 0, client->width(), client->height()} : RECT{0, 0, 0, 0};
}

POINT WidgetWindow::ClientOrigin() const {
    QWidget* client = ClientWidget();
    if (!client) return POINT{0, 0};
    const QPoint o = client->mapToGlobal(QPoint(0, 0));
    return POINT{o.x(), o.y()};
}

void WidgetWindow::Focus() {
    if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

void WidgetWindow::Invalidate(const RECT*, bool) {
    if (widget_) widget_->update();
}

void WidgetWindow::TypeCharacter(unsigned char c) {
    // A character of several UTF-8 bytes arrives one WM_CHAR per byte.
    if (!pendingCharacter_.empty() && (c & 0xC0) != 0x80) TypePending();
    pendingCharacter_.push_back(static_cast<char>(c));
    const auto lead = static_cast<unsigned char>(pendingCharacter_[0]);
    const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (pendingCharacter_.size() >= need) TypePending();
}

void WidgetWindow::TypePending() {
    const QString text = FromAnsi(pendingCharacter_);
    pendingCharacter_.clear();
    // Control characters did their work as keys (Backspace, Return ...).
    if (!widget_ || text.isEmpty() || text[0].unicode() < 0x20 || text[0].unicode() == 0x7F) return;
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    ProgramCall call;
    SendPastFilter(widget_, &press);
}

LRESULT WidgetWindow::DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_KEYDOWN:
        case WM_KEYUP:
            // Focus moves only through a dialog, never by a control itself.
            if (wParam == VK_TAB) return 0;
            [[fallthrough]];
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
            if (NativeInput* in = CurrentInput(Handle(), msg, wParam, lParam)) in->Deliver();
            return 0;
        case WM_CHAR:
            TypeCharacter(static_cast<unsigned char>(wParam));
            return 0;
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
            // Alt and F10 on a control work the menu of its top-level window.
            if (Parent()) return TopLevel()->DefaultProc(msg, wParam, lParam);
            return 0;
        default:
            return Window::DefaultProc(msg, wParam, lParam);
    }
}

void WidgetWindow::Detach() {
    context_.reset();
    if (!widget_) return;
    UnregisterInputWidgets(this);
    QWidget* widget = widget_;
    widget_ = nullptr;
    widget->hide();
    // Inside a toolkit event the widget may still be in use further up the stack.
    if (ProgramCall::Active())
        widget->deleteLater();
    else
        delete widget;
}

QWidget* WidgetOf(HWND hwnd) {
    auto* w = dynamic_cast<WidgetWindow*>(FromHandle(hwnd));
    return w ? w->Widget() : nullptr;
}

}  // namespace win16::qt
