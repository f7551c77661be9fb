// The handle registry and the window operations of the API.
#include "user/window.h"

#include <algorithm>
#include <map>

#include "kernel/strings.h"
#include "user/class.h"
#include "user/frame_window.h"
#include "user/menu.h"
#include "user/modal.h"

namespace win16 {

class WindowRegistry {
public:
    static WindowRegistry& Get() {
        static auto* registry = new WindowRegistry;  // windows live to the end of the process
        return *registry;
    }

    // A window has its handle from its construction, so its peer knows it.
    HWND Reserve() { return reinterpret_cast<HWND>(next_++); }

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

LRESULT Window::Call(UINT msg, WPARAM wParam, LPARAM lParam) {
    ++busy_;
    const LRESULT result = Dispatch(msg, wParam, lParam);
    --busy_;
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

void Window::Invalidate(const RECT*, bool) {
    if (peer_) peer_->Invalidate();
}

std::unique_ptr<Canvas> Window::OpenCanvas(const std::vector<RECT>* clip) {
    return peer_ ? peer_->OpenCanvas(clip) : nullptr;
}

void Window::TextsPainted(const std::vector<RECT>& region, const std::vector<driver::DrawnText>& drawn) {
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

void SetFocusTo(HWND hwnd) {
    if (hwnd == focus) return;
    const HWND previous = focus;
    focus = hwnd;
    if (previous) SendMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (hwnd) SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
}

}  // namespace

void NoteFocus(HWND hwnd) {
    if (!hwnd || FromHandle(hwnd)) SetFocusTo(hwnd);
}

}  // namespace win16

using namespace win16;

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height, HWND parent,
                  HMENU menu, HINSTANCE, LPVOID param) {
    if (!className || reinterpret_cast<uintptr_t>(className) <= 0xFFFF) return nullptr;
    Window* parentWindow = FromHandle(parent);
    if (parent && !parentWindow) return nullptr;
    const bool child = (style & WS_CHILD) != 0;
    if (child && !parentWindow) return nullptr;

    CreateParams p;
    p.cls = FindClass(className);
    p.className = className;
    p.text = windowName ? windowName : "";
    p.style = style;
    p.x = x, p.y = y, p.width = width, p.height = height;
    p.parent = child ? parentWindow : nullptr;
    p.param = param;
    if (child) {
        p.id = static_cast<int>(reinterpret_cast<uintptr_t>(menu));
    } else {
        p.menu = menu;
        if (!p.menu && p.cls && !p.cls->menuName.empty()) p.menu = LoadMenuResource(p.cls->menuName.c_str());
    }

    std::unique_ptr<Window> made;
    if (p.cls && !child)
        made = std::make_unique<FrameWindow>(p);
    else if (!p.cls && child)
        made = MakeControl(p);
    if (!made) return nullptr;

    const HWND hwnd = Adopt(std::move(made));
    Window* w = FromHandle(hwnd);
    CREATESTRUCT cs{param,      nullptr,  p.menu, parent, height, width, y, x, static_cast<LONG>(style),
                    windowName, className};
    if (w->Call(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!IsWindow(hwnd)) return nullptr;
    if (style & WS_VISIBLE) w->Show(child ? SW_SHOW : SW_SHOWNORMAL);
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    if (!w || !w->BeginDestroy()) return FALSE;
    w->Call(WM_DESTROY, 0, 0);
    for (Window* c : std::vector<Window*>(w->Children())) DestroyWindow(c->Handle());
    for (WindowGoneHandler gone : GoneHandlers()) gone(hwnd);
    if (GetFocus() == hwnd) NoteFocus(nullptr);
    w->Detach();
    WindowRegistry::Get().Remove(w);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return FromHandle(hwnd) != nullptr; }

BOOL ShowWindow(HWND hwnd, int cmdShow) {
    Window* w = FromHandle(hwnd);
    if (!w) return FALSE;
    const bool was = w->IsShown();
    w->Show(cmdShow);
    return was;
}

// A window that a modal dialog or message box holds off brings that one along on top,
// as a click on it would.
BOOL BringWindowToTop(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    if (!w) return FALSE;
    w->BringToTop();
    if (Window* modal = FromHandle(ActiveModalWindow()); modal && modal != w) modal->BringToTop();
    return TRUE;
}

void UpdateWindow(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    if (w && w->PaintsItself() && !w->Paint().Empty() && w->IsShown()) w->Call(WM_PAINT, 0, 0);
}

void MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    if (Window* w = FromHandle(hwnd)) w->Move(x, y, width, height);
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = FromHandle(hwnd);
    if (!w) return FALSE;
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOPMOST) w->SetTopmost(true);
        if (insertAfter == HWND_NOTOPMOST) w->SetTopmost(false);
    }
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        RECT r = w->WindowRect();
        if (Window* parent = w->Parent()) {
            const POINT o = parent->ClientOrigin();
            r = RECT{r.left - o.x, r.top - o.y, r.right - o.x, r.bottom - o.y};
        }
        if (!(flags & SWP_NOMOVE)) r = RECT{x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
        if (!(flags & SWP_NOSIZE)) r.right = r.left + cx, r.bottom = r.top + cy;
        w->Move(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    return TRUE;
}

void SetWindowText(HWND hwnd, LPCSTR text) { SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); }

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
    if (!IsWindow(hwnd)) {
        CopyText("", buffer, size);
        return 0;
    }
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

void GetClientRect(HWND hwnd, LPRECT rect) {
    if (!rect) return;
    Window* w = FromHandle(hwnd);
    *rect = w ? w->ClientRect() : RECT{0, 0, 0, 0};
}

void GetWindowRect(HWND hwnd, LPRECT rect) {
    if (!rect) return;
    Window* w = FromHandle(hwnd);
    *rect = w ? w->WindowRect() : RECT{0, 0, 0, 0};
}

void ScreenToClient(HWND hwnd, LPPOINT point) {
    Window* w = FromHandle(hwnd);
    if (!w || !point) return;
    const POINT o = w->ClientOrigin();
    point->x -= o.x;
    point->y -= o.y;
}

BOOL IsIconic(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w && w->IsMinimized();
}

BOOL IsZoomed(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w && w->IsMaximized();
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = FromHandle(hwnd);
    if (!w) return FALSE;
    const bool wasDisabled = !w->IsEnabled();
    if (wasDisabled == !enable) return wasDisabled;
    w->SetEnabled(enable != FALSE);
    if (!enable && GetFocus() == hwnd) NoteFocus(nullptr);
    w->Call(WM_ENABLE, enable != FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w && w->IsEnabled();
}

HWND SetFocus(HWND hwnd) {
    const HWND previous = GetFocus();
    if (!hwnd) {
        NoteFocus(nullptr);
        return previous;
    }
    Window* w = FromHandle(hwnd);
    if (!w) return nullptr;
    w->Focus();
    NoteFocus(hwnd);
    return previous;
}

HWND GetFocus(void) { return IsWindow(win16::focus) ? win16::focus : nullptr; }

HWND GetParent(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w && w->Parent() ? w->Parent()->Handle() : nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w && w->Parent() ? w->Id() : 0;
}

HMENU GetMenu(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w ? w->Menu() : nullptr;
}
