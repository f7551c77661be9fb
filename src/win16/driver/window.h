// The peer behind a window: what the desktop shows of a frame, a dialog, a control or a
// message box.
// The API side (user/window.h) keeps the window's state and decides what its messages
// mean; the peer shows it and reports through WindowEvents what the user did.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "driver/canvas.h"
#include "driver/input.h"
#include "win16/resource.h"
#include "win16/user.h"

namespace win16::driver {

enum class PeerKind { Frame, Dialog, PushButton, CheckBox, RadioButton, Edit, Static, MessageBox };

// How a static control shows: text left, centred or right (the words wrapped), a
// black rectangle, or an icon place.
enum class StaticKind { Left, Center, Right, BlackRect, Icon };

// The sign a message box shows beside its text.
enum class BoxSign { None, Stop, Question, Exclamation, Information };

// What a message box holds off while it is open: nothing, its owner, or every window
// of the program.
enum class BoxModality { None, Owner, All };

// One button of a message box, in the order the box shows them.
struct BoxButton {
    int answer = 0;    // the identifier the box answers with (IDOK ...)
    std::string text;  // 8-bit, with its '&' mnemonic
};

// One item of a menu bar, as the peer shows it.
struct MenuEntry {
    UINT id = 0;
    std::string text;  // 8-bit, with its '&' mnemonic
    bool separator = false;
    bool grayed = false;
    bool checked = false;
    bool dropDown = false;  // opens `popup` instead of being a command
    std::vector<MenuEntry> popup;
};

// A text a paint drew, where its ink is (client coordinates).
struct DrawnText {
    std::string text;  // 8-bit, as the program drew it
    RECT rect{0, 0, 0, 0};
};

struct PeerRequest {
    PeerKind kind = PeerKind::Frame;
    HWND hwnd = nullptr;    // the window's own handle
    HWND parent = nullptr;  // a child's parent, whose client area it sits in
    HWND owner = nullptr;   // a dialog's or a box's owner, which it stays in front of
    std::string text;       // 8-bit, as the program gave it
    DWORD style = 0;
    int x = 0, y = 0, width = 0, height = 0;
    // A frame's class: its icon and the colour a newly uncovered client area shows.
    const IconResource* icon = nullptr;
    COLORREF background = RGB(255, 255, 255);
    bool hasMenu = false;
    std::vector<MenuEntry> menu;  // a frame's menu bar
    int fontSize = 0;             // a dialog's: the pixel size of its controls' font
    StaticKind look = StaticKind::Left;
    // A message box's: the caption is its text, this what it says. The buttons' answers
    // name the default one and the one Escape presses (0: Escape presses none).
    std::string message;
    BoxSign sign = BoxSign::None;
    std::vector<BoxButton> buttons;
    int defaultAnswer = 0;
    int escapeAnswer = 0;
    BoxModality modality = BoxModality::None;
    bool aboveAll = false;  // stays in front of every window of the desktop
};

// What the toolkit reports. The calls come from the toolkit's events, one at a time.
class WindowEvents {
public:
    // A key or click on the window, for the program's loop. The toolkit reports a
    // double-click as such right after the second press.
    virtual void Input(const MSG& msg, std::shared_ptr<NativeInput> input) = 0;
    // Whether the window takes input now (enabled, not held off by a modal box).
    virtual bool TakesInput() = 0;
    // The window got the keyboard focus.
    virtual void FocusGained() = 0;
    // A frame's client size or show state changed; `showing` when it is being shown,
    // so that its size is told before its first paint.
    virtual void Resized(bool showing) = 0;
    virtual void Moved() = 0;
    virtual void CloseAsked() = 0;
    // The smallest outer size the program lets the user drag a frame to.
    virtual SIZE MinimumTrackSize() = 0;
    // Part of a frame's client area must be painted again (rect none: all of it).
    virtual void PaintNeeded(const RECT* rect, bool erase) = 0;
    // A command of the menu bar was chosen.
    virtual void MenuChosen(UINT id) = 0;
    // A button was clicked, an edit's text changed.
    virtual void Clicked() = 0;
    virtual void Edited() = 0;
    // A message box's button was pressed, by a click, its mnemonic, Return or Escape.
    virtual void Answered(int answer) = 0;

protected:
    ~WindowEvents() = default;
};

class WindowPeer {
public:
    virtual ~WindowPeer() = default;
    // The window leaves the desktop; the peer itself goes with the window's object.
    virtual void Detach() = 0;

    virtual void SetText(const std::string& text) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void Show(int cmdShow) = 0;
    virtual bool IsShown() const = 0;
    virtual bool IsMinimized() const { return false; }
    virtual bool IsMaximized() const { return false; }
    virtual void Move(int x, int y, int width, int height) = 0;
    virtual RECT WindowRect() const = 0;     // screen coordinates
    virtual RECT ClientRect() const = 0;     // left and top 0
    virtual POINT ClientOrigin() const = 0;  // screen position of the client's (0, 0)
    virtual void Focus() = 0;
    // A top-level window's outer frame put with its top-left corner there, as it is.
    virtual void PlaceFrame(POINT) {}
    // The work area of the screen at a point, or of the main screen when none is there.
    virtual RECT WorkAreaAt(POINT) const { return RECT{0, 0, 0, 0}; }
    virtual void SetTopmost(bool) {}
    virtual bool IsTopmost() const { return false; }
    virtual void BringToTop() = 0;
    // Shows again what changed; for a frame, the program's paint is on its way.
    virtual void Invalidate() = 0;
    // Drawing on a frame's client area, cut to the rectangles given (none: all of it).
    virtual std::unique_ptr<Canvas> OpenCanvas(const std::vector<RECT>*) { return nullptr; }

    // For assistive technology: the texts the window's paints show, in reading order;
    // a control's name where its own text does not tell it (an edit field's label,
    // 8-bit, with its '&' mnemonic).
    virtual void ShowDrawnText(const std::vector<DrawnText>&) {}
    virtual void SetLabel(const std::string&) {}

    // One byte of a WM_CHAR, typed into the widget once the default procedure takes it.
    virtual void TypeCharacter(unsigned char) {}

    // The menu bar: an item's state, opening a drop-down by its place on the bar.
    virtual void SetMenuItem(UINT, bool /*checked*/, bool /*grayed*/) {}
    virtual void OpenMenu(size_t /*index*/) {}

    // A push button's default look, a check box's check.
    virtual void SetDefaultLook(bool) {}
    virtual bool Checked() const { return false; }
    virtual void SetChecked(bool) {}
    // An edit's text (8-bit) and limits. Byte offsets; an end of -1 or past the text is
    // its end, a start of -1 leaves no selection. The caret goes to the end.
    virtual std::string Text() const { return {}; }
    virtual void LimitText(size_t /*bytes, 0: none*/) {}
    virtual void SelectText(int /*start*/, int /*end*/) {}
};

using WindowPeerFactory = std::unique_ptr<WindowPeer> (*)(const PeerRequest& request, WindowEvents& events);

// Installed once at start-up by the toolkit side.
void InstallWindowPeerFactory(WindowPeerFactory factory);
// None while no toolkit is installed.
std::unique_ptr<WindowPeer> CreateWindowPeer(const PeerRequest& request, WindowEvents& events);

}  // namespace win16::driver
