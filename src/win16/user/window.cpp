// The window object, the registry of handles and the keyboard focus.
#include "user/window.h"

#include <algorithm>
#include <map>

#include "user/class.h"

namespace win16 {

// Owns each adopted window. A live one is found by its handle; a removed one waits in dead_,
// unreachable by handle, until its busy_ count is 0.
class WindowRegistry {
public:
    static WindowRegistry& Get() {
        static auto* registry = new WindowRegistry;  // windows live to the end of the process
        return *registry;
    }

    // A window has its handle from its construction, so its peer knows it.
    HWND Reserve() { return reinterpret_cast<HWND>(next_++); }

    // The parent learns of the child here and not in the constructor, so a window dropped before
    // adoption leaves no dangling pointer among its children. Until this runs, FromHandle finds
    // nothing for the reserved handle.
    HWND Add(std::unique_ptr<Window> window) {
        const HWND handle = window->handle_;
        if (window->parent_) window->parent_->children_.push_back(window.get());
        live_.emplace(reinterpret_cast<uintptr_t>(handle), std::move(window));
        return handle;
    }

    Window* Find(HWND hwnd) const {
        auto it = live_.find(reinterpret_cast<uintptr_t>(hwnd));
        return it == live_.end() ? nullptr : it->second.get();
    }

    // The pointers are borrowed and the list is a snapshot: a caller whose loop may destroy
    // windows should keep handles instead, as MessageBox does.
    std::vector<Window*> TopLevel() const {
        std::vector<Window*> out;
        for (const auto& [key, w] : live_)
            if (!w->parent_) out.push_back(w.get());
        return out;
    }

    // Takes the window out of the registry; the object itself goes when no call of its
    // procedure is under way any more.
    void Remove(Window* w) {
        if (w->parent_) std::erase(w->parent_->children_, w);
        auto it = live_.find(reinterpret_cast<uintptr_t>(w->handle_));
        if (it == live_.end()) return;
        // Moved to dead_ rather than deleted, because the removal may come from inside the
        // window's own procedure. Collect then frees it at once if no call is under way.
        dead_.push_back(std::move(it->second));
        live_.erase(it);
        Collect();
    }

    void Collect() {
        std::erase_if(dead_, [](const std::unique_ptr<Window>& w) { return w->busy_ == 0; });
    }

private:
    uintptr_t next_ = 0x100;
    std::map<uintptr_t, std::unique_ptr<Window>> live_;  // by handle: creation order
    std::vector<std::unique_ptr<Window>> dead_;
};

Window::Window(const CreateParams& params)
    : handle_(WindowRegistry::Get().Reserve()),
      parent_(params.parent),
      class_(params.cls),
      className_(params.className),
      id_(params.id),
      style_(params.style),
      text_(params.text) {}

Window::~Window() = default;

Window* Window::TopLevel() {
    Window* w = this;
    while (w->parent_) w = w->parent_;
    return w;
}

// Calls nest, so busy_ is a count: if a procedure sends its own window a message, busy_ goes 1, 2,
// 1, 0 and only the outermost return can free the object.
LRESULT Window::Call(UINT msg, WPARAM wParam, LPARAM lParam) {
    ++busy_;
    const LRESULT result = Dispatch(msg, wParam, lParam);
    --busy_;
    // Collect may delete this very object, so nothing after it may touch a member; the result is a
    // local for that reason. A window still in the live table is not affected.
    if (busy_ == 0 && destroying_) WindowRegistry::Get().Collect();
    return result;
}

LRESULT Window::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (class_) return class_->proc(handle_, msg, wParam, lParam);
    return DefaultProc(msg, wParam, lParam);
}

driver::PeerRequest RequestOf(driver::PeerKind kind, const CreateParams& params) {
    driver::PeerRequest request;
    request.kind = kind;
    request.x = params.x, request.y = params.y, request.width = params.width, request.height = params.height;
    return request;
}

// Overwrites the handle, parent, text and style of the request with the window's own. The peer may
// come out null; the methods below then do nothing or return false, zeros or null.
void Window::MakePeer(driver::PeerRequest request) {
    request.hwnd = handle_;
    request.parent = parent_ ? parent_->handle_ : nullptr;
    request.text = text_;
    request.style = style_;
    peer_ = driver::CreateWindowPeer(request, *this);
}

void Window::SetText(const std::string& text) {
    text_ = text;
    if (peer_) peer_->SetText(text);
    // A label passes its new text on to the field it names. The field is looked up by handle each
    // time, so one destroyed meanwhile is skipped.
    if (Window* field = FromHandle(labelFor_)) field->SetLabel(text);
}

void Window::SetEnabled(bool enabled) {
    if (peer_) peer_->SetEnabled(enabled);
}
bool Window::IsEnabled() const { return peer_ && peer_->IsEnabled(); }
void Window::Show(int cmdShow) {
    if (peer_) peer_->Show(cmdShow);
}
bool Window::IsShown() const { return peer_ && peer_->IsShown(); }
bool Window::IsMinimized() const { return peer_ && peer_->IsMinimized(); }
bool Window::IsMaximized() const { return peer_ && peer_->IsMaximized(); }
void Window::Move(int x, int y, int width, int height) {
    if (peer_) peer_->Move(x, y, width, height);
}
RECT Window::WindowRect() const { return peer_ ? peer_->WindowRect() : RECT{0, 0, 0, 0}; }
// A minimized window shows only its icon: it has no client area.
RECT Window::ClientRect() const { return peer_ && !IsMinimized() ? peer_->ClientRect() : RECT{0, 0, 0, 0}; }
POINT Window::ClientOrigin() const { return peer_ ? peer_->ClientOrigin() : POINT{0, 0}; }
void Window::Focus() {
    if (peer_) peer_->Focus();
}
void Window::SetTopmost(bool topmost) {
    if (peer_) peer_->SetTopmost(topmost);
}
void Window::BringToTop() {
    if (peer_) peer_->BringToTop();
}
bool Window::IsTopmost() const { return peer_ && peer_->IsTopmost(); }

// The base ignores the rectangle and the erase flag and has the peer repaint; a window that keeps
// an invalid region overrides this.
void Window::Invalidate(const RECT*, bool) {
    if (peer_) peer_->Invalidate();
}

std::unique_ptr<Canvas> Window::OpenCanvas(const std::vector<RECT>* clip) {
    return peer_ ? peer_->OpenCanvas(clip) : nullptr;
}

void Window::TextsPainted(const std::vector<RECT>& region, const std::vector<driver::DrawnText>& drawn) {
    // Painted stands first in the condition so that the model is updated even without a peer.
    if (screenText_.Painted(region, drawn) && peer_) peer_->ShowDrawnText(screenText_.Lines());
}

void Window::SetLabel(const std::string& label) {
    if (peer_) peer_->SetLabel(label);
}

void Window::LabelFor(HWND field) {
    labelFor_ = field;
    if (Window* w = FromHandle(field)) w->SetLabel(Text());
}

void Window::Detach() {
    if (peer_) peer_->Detach();
}

// A disabled window, or one behind a modal box, takes no input.
bool Window::TakesInput() { return !destroying_ && IsEnabled() && TopLevel()->IsEnabled(); }

void Window::FocusGained() {
    NoteFocus(handle_);
    TopLevel()->FocusWithin(*this);
}

// The code goes in the high word of lParam and the low word is 0: code 0x0300 gives 0x03000000. A
// window without a parent sends nothing.
void Window::NotifyParent(WORD code) {
    if (parent_) SendMessage(parent_->Handle(), WM_COMMAND, static_cast<WPARAM>(id_), MAKELPARAM(0, code));
}

Window* FromHandle(HWND hwnd) { return hwnd ? WindowRegistry::Get().Find(hwnd) : nullptr; }

std::vector<Window*> TopLevelWindows() { return WindowRegistry::Get().TopLevel(); }

HWND Adopt(std::unique_ptr<Window> window) { return WindowRegistry::Get().Add(std::move(window)); }

namespace {

std::vector<WindowGoneHandler>& GoneHandlers() {
    static std::vector<WindowGoneHandler> handlers;
    return handlers;
}

}  // namespace

void OnWindowGone(WindowGoneHandler handler) { GoneHandlers().push_back(handler); }

namespace {

HWND focus = nullptr;

// The new focus is stored before either message goes out, so a handler that calls GetFocus already
// sees it. Each message carries the other window's handle, and setting the same focus again sends
// nothing.
void SetFocusTo(HWND hwnd) {
    if (hwnd == focus) return;
    const HWND previous = focus;
    focus = hwnd;
    if (previous) SendMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (hwnd) SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
}

}  // namespace

// Null clears the focus. A handle not in the registry is ignored, such as that of a window not yet
// adopted or already removed.
void NoteFocus(HWND hwnd) {
    if (!hwnd || FromHandle(hwnd)) SetFocusTo(hwnd);
}

// The order matters: the handlers and the WM_KILLFOCUS sent by NoteFocus run while the handle
// still resolves, and the peer is detached before Remove, which may delete the object. The caller
// must not use w afterwards unless a call of its procedure is still under way.
void Retire(Window* w) {
    const HWND hwnd = w->Handle();
    for (WindowGoneHandler gone : GoneHandlers()) gone(hwnd);
    if (GetFocus() == hwnd) NoteFocus(nullptr);
    w->Detach();
    WindowRegistry::Get().Remove(w);
}

}  // namespace win16

// The focus is the registry's to know: a window that has gone has it no more.
HWND GetFocus(void) { return IsWindow(win16::focus) ? win16::focus : nullptr; }
