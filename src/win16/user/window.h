// The window object behind every HWND, and the table of control classes.
//
// A window is a Window (or a class derived from it). The handle registry owns every
// window; HWND values are serial numbers, so a stale handle never names a new window.
// Windows of a class the program registered call that class's procedure; a control
// (a "Button", an "Edit", ...) and a dialog override Dispatch and DefaultProc.
//
// What the desktop shows of a window is its peer (driver/window.h): the window tells
// the peer what changed and hears from it what the user did (WindowEvents).
//
// Adding a control class:
//   1. Derive from Window in a file of user/, with a peer of a kind the driver makes.
//      Text, enabling, geometry, showing, focus and the hand-over of keys and clicks
//      then work.
//   2. Override DefaultProc for the messages the control answers (BM_*, EM_*, ...) and
//      pass the rest to the base; override the events it reports (Clicked, Edited).
//      Tell the parent through NotifyParent().
//   3. Add its factory to the table in user/controls.cpp. A factory returns none for a
//      style it does not make, so several factories can share a class name ("Button").
//
// Keys and clicks on a window's widgets do not act on the widget directly: they are
// queued as WM_KEYDOWN / WM_CHAR / WM_LBUTTONDOWN ... for that window, so a loop (the
// program's, a dialog's) sees them first. Only when the message reaches the window's
// default procedure does the widget get the original event (driver/input.h).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "driver/canvas.h"
#include "driver/window.h"
#include "user/paint_state.h"
#include "user/screen_text.h"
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

class Window : public driver::WindowEvents {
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
    const std::string& ClassName() const { return className_; }
    bool Destroying() const { return destroying_; }
    bool BeginDestroy() { return !std::exchange(destroying_, true); }

    // Calls Dispatch; the object outlives a DestroyWindow from inside the call.
    LRESULT Call(UINT msg, WPARAM wParam, LPARAM lParam);
    // The procedure: a registered class's window procedure, else DefaultProc.
    virtual LRESULT Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
    // What DefWindowProc does for this window (user/defwnd.cpp).
    virtual LRESULT DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam);

    // The text, as 8-bit bytes kept unchanged.
    virtual std::string Text() const { return text_; }
    virtual void SetText(const std::string& text);

    void SetEnabled(bool enabled);
    bool IsEnabled() const;
    void Show(int cmdShow);
    bool IsShown() const;
    bool IsMinimized() const;
    bool IsMaximized() const;
    // A child's position is in its parent's client coordinates, a top-level window's
    // on the screen; both give the outer rectangle.
    void Move(int x, int y, int width, int height);
    RECT WindowRect() const;     // screen coordinates
    RECT ClientRect() const;     // left and top 0
    POINT ClientOrigin() const;  // screen position of the client's (0, 0)
    void Focus();
    void SetTopmost(bool topmost);
    void BringToTop();
    bool IsTopmost() const;
    virtual HMENU Menu() const { return nullptr; }

    // Painting: a window that paints itself keeps an invalid region and gets WM_PAINT;
    // a control repaints by itself.
    virtual bool PaintsItself() const { return false; }
    virtual void Invalidate(const RECT* rect, bool erase);
    PaintState& Paint() { return paint_; }
    // Drawing on the client area, cut to the rectangles given (none: all of it).
    std::unique_ptr<Canvas> OpenCanvas(const std::vector<RECT>* clip);
    // A paint of `region` drew these texts: the off-screen model follows, and the
    // peer hears of a change.
    void TextsPainted(const std::vector<RECT>& region, const std::vector<driver::DrawnText>& drawn);
    const ScreenText& DrawnText() const { return screenText_; }
    // The name assistive technology gives a control that its text does not name; a
    // label's text names the field, also as it changes.
    void SetLabel(const std::string& label);
    void LabelFor(HWND field);

    // The desktop's part of destruction, before the object goes; children first.
    virtual void Detach();

    // Sends a notification (WM_COMMAND with this window's identifier) to the parent.
    void NotifyParent(WORD code);
    // Takes over a key queued for another window, as the focus moved on before it was
    // taken; false when there is no widget to give it to.
    bool TakeKey(driver::NativeInput& input);

    // What the peer reports; a window that reports more overrides these.
    void Input(const MSG& msg, std::shared_ptr<driver::NativeInput> input) override;
    bool TakesInput() override;
    void FocusGained() override;
    void Resized(bool) override {}
    void Moved() override {}
    void CloseAsked() override {}
    SIZE MinimumTrackSize() override { return SIZE{0, 0}; }
    void PaintNeeded(const RECT* rect, bool erase) override { Invalidate(rect, erase); }
    void MenuChosen(UINT) override {}
    void Clicked() override {}
    void Edited() override {}
    void Answered(int) override {}

protected:
    // The peer of the kind asked for; the request names this window and its parent.
    void MakePeer(driver::PeerRequest request);
    driver::WindowPeer* Peer() const { return peer_.get(); }
    // Focus moved to this top-level window or one of its controls.
    virtual void FocusWithin(Window&) {}

private:
    friend class WindowRegistry;
    HWND handle_ = nullptr;
    Window* parent_;
    std::vector<Window*> children_;
    const WindowClass* class_;
    std::string className_;
    int id_;
    DWORD style_;
    std::string text_;
    bool destroying_ = false;
    int busy_ = 0;  // calls of the procedure under way
    PaintState paint_;
    ScreenText screenText_;
    HWND labelFor_ = nullptr;
    std::unique_ptr<driver::WindowPeer> peer_;
};

// A peer's request of that kind, placed where the window is to be.
driver::PeerRequest RequestOf(driver::PeerKind kind, const CreateParams& params);

// The live window of a handle, or none.
Window* FromHandle(HWND hwnd);
// Every live top-level window (no parent), in creation order.
std::vector<Window*> TopLevelWindows();
// Records the window that has the keyboard focus (none: nothing has it).
void NoteFocus(HWND hwnd);
// The last steps of destroying a window, after its WM_DESTROY and its children: what
// keeps state for it hears, it loses the focus and its peer and leaves the registry;
// the object goes when no call of its procedure is under way any more.
void Retire(Window* w);
// What keeps state for a window (its timers, its queued messages) hears when it is
// destroyed: after its children, before its object goes.
using WindowGoneHandler = void (*)(HWND hwnd);
void OnWindowGone(WindowGoneHandler handler);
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
