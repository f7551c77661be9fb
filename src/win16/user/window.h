// The window object behind every HWND, and the table of control classes.
//
// A window is a Window (or a class derived from it). The handle registry owns every
// window; HWND values are serial numbers, so a stale handle never names a new window.
// Windows of a class the program registered call that class's procedure; a control
// (a "Button", an "Edit", ...) and a dialog override Dispatch and DefaultProc.
//
// Adding a control class:
//   1. Derive from qt::WidgetWindow (qt/widget_window.h) in a file of qt/. Create the
//      toolkit widget in the constructor and hand it to Attach(); text, enabling,
//      geometry, showing, focus and the hand-over of keys and clicks then work.
//   2. Override DefaultProc for the messages the control answers (BM_*, EM_*, WM_CHAR
//      ...) and pass the rest to the base. Tell the parent through NotifyParent().
//   3. Add its factory to the table in user/controls.cpp. A factory returns none for a
//      style it does not make, so several factories can share a class name ("Button").
//
// Keys and clicks on a window's widgets do not act on the widget directly: they are
// queued as WM_KEYDOWN / WM_CHAR / WM_LBUTTONDOWN ... for that window, so a loop (the
// program's, a dialog's) sees them first. Only when the message reaches the window's
// default procedure does the widget get the original event (user/input.h).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gdi/canvas.h"
#include "user/paint_state.h"
#include "win16/user.h"

struct Win16Window {};  // HWND points at no object; see win16::FromHandle

namespace win16 {

struct WindowClass;
class Window;

struct CreateParams {
    const WindowClass* cls = nullptr;  // a class the program registered, else none
    std::string className;
    std::string text;
    DWORD style = 0;
    int x = 0, y = 0, width = 0, height = 0;
    Window* parent = nullptr;
    int id = 0;            // a child's identifier (the menu argument of CreateWindow)
    HMENU menu = nullptr;  // a top-level window's menu
    LPVOID param = nullptr;
};

class Window {
public:
    explicit Window(const CreateParams& params);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND Handle() const { return handle_; }
    Window* Parent() const { return parent_; }
    Window* TopLevel();
    const std::vector<Window*>& Children() const { return children_; }  // creation order
    int Id() const { return id_; }
    DWORD Style() const { return style_; }
    void SetStyle(DWORD style) { style_ = style; }
    const WindowClass* Class() const { return class_; }
    bool Destroying() const { return destroying_; }
    bool BeginDestroy() { return !std::exchange(destroying_, true); }

    // Calls Dispatch; the object outlives a DestroyWindow from inside the call.
    LRESULT Call(UINT msg, WPARAM wParam, LPARAM lParam);
    // The procedure: a registered class's window procedure, else DefaultProc.
    virtual LRESULT Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
    // What DefWindowProc does for this window.
    virtual LRESULT DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam);

    // The text, as 8-bit bytes kept unchanged.
    virtual std::string Text() const { return text_; }
    virtual void SetText(const std::string& text) { text_ = text; }

    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void Show(int cmdShow) = 0;
    virtual bool IsShown() const = 0;
    virtual bool IsMinimized() const { return false; }
    virtual bool IsMaximized() const { return false; }
    // A child's position is in its parent's client coordinates, a top-level window's
    // on the screen; both give the outer rectangle.
    virtual void Move(int x, int y, int width, int height, bool repaint) = 0;
    virtual RECT WindowRect() const = 0;     // screen coordinates
    virtual RECT ClientRect() const = 0;     // left and top 0
    virtual POINT ClientOrigin() const = 0;  // screen position of the client's (0, 0)
    virtual void Focus() = 0;
    virtual void SetTopmost(bool) {}
    virtual void BringToTop() {}
    virtual bool IsTopmost() const { return false; }
    virtual HMENU Menu() const { return nullptr; }

    // Painting: a window that paints itself keeps an invalid region and gets WM_PAINT;
    // a control repaints by itself.
    virtual bool PaintsItself() const { return false; }
    virtual void Invalidate(const RECT* rect, bool erase);
    PaintState& Paint() { return paint_; }
    // Drawing on the client area, cut to the rectangles given (none: all of it).
    virtual std::unique_ptr<Canvas> OpenCanvas(const std::vector<RECT>* clip);

    // The toolkit's part of destruction, before the object goes; children first.
    virtual void Detach() {}

    // Sends a notification (WM_COMMAND with this window's identifier) to the parent.
    void NotifyParent(WORD code);

private:
    friend class WindowRegistry;
    HWND handle_ = nullptr;
    Window* parent_;
    std::vector<Window*> children_;
    const WindowClass* class_;
    int id_;
    DWORD style_;
    std::string text_;
    bool destroying_ = false;
    int busy_ = 0;  // calls of the procedure under way
    PaintState paint_;
};

// The live window of a handle, or none.
Window* FromHandle(HWND hwnd);
// Every live top-level window (no parent), in creation order.
std::vector<Window*> TopLevelWindows();
// Records the window that has the keyboard focus (none: nothing has it).
void NoteFocus(HWND hwnd);
// Adds a window made outside CreateWindow (a dialog, a message box) to the registry,
// which then owns it; returns its handle.
HWND Adopt(std::unique_ptr<Window> window);

// Control classes. A factory returns none for a style it does not make.
using ControlFactory = std::unique_ptr<Window> (*)(const CreateParams& params);
struct ControlClass {
    const char* name;  // compared without regard to case
    ControlFactory make;
};
std::unique_ptr<Window> MakeControl(const CreateParams& params);

}  // namespace win16
