// Modal dialogs from the program's templates, and the operations on their controls.
#include "user/dialog.h"

#include <strings.h>

#include <algorithm>

#include "driver/observer.h"
#include "kernel/resources.h"
#include "kernel/strings.h"
#include "user/dialog_fit.h"
#include "user/dialog_labels.h"
#include "user/dialog_layout.h"
#include "user/edit.h"
#include "user/frame_window.h"
#include "user/modal.h"
#include "win16/gdi.h"

namespace win16 {
namespace {

// The dialogs running, innermost last.
std::vector<DialogState*>& Running() {
    static std::vector<DialogState*> running;
    return running;
}

DialogState* StateOf(HWND hwnd) {
    for (DialogState* s : Running())
        if (s->hwnd == hwnd) return s;
    return nullptr;
}

// Keeps a dialog's state listed for exactly the scope of RunDialog, so that its early returns
// unlist it too. The list holds bare pointers to states on the stack, so the state must be
// declared before this object and outlive it. A copy would unlist the state too early, hence none
// can be made.
class RunningDialog {
public:
    explicit RunningDialog(DialogState& state) : state_(state) { Running().push_back(&state); }
    ~RunningDialog() { std::erase(Running(), &state_); }
    RunningDialog(const RunningDialog&) = delete;
    RunningDialog& operator=(const RunningDialog&) = delete;

private:
    DialogState& state_;
};

void EraseBackground(Window& dialog, HDC hdc) {
    const RECT client = dialog.ClientRect();
    // A system colour stands in for a brush as its index plus one, which keeps index 0 apart from
    // a null handle.
    FillRect(hdc, &client, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
}

// Makes the controls in template order; false when one of them cannot be made. Each
// edit field is named by its label, for assistive technology.
bool MakeControls(const DialogResource& dialog, const DialogGeometry& geometry, HWND hwnd, HINSTANCE instance) {
    // Runs parallel to the template's controls, so an index from the label functions picks the
    // matching window.
    std::vector<HWND> made;
    for (int i = 0; i < dialog.controlCount; ++i) {
        const DialogControlResource& c = dialog.controls[i];
        const RECT& r = geometry.controls[static_cast<size_t>(i)];
        // Every control of a template is a visible child.
        made.push_back(CreateWindow(c.className, c.text, c.style | WS_CHILD | WS_VISIBLE, r.left, r.top,
                                    r.right - r.left, r.bottom - r.top, hwnd,
                                    reinterpret_cast<HMENU>(static_cast<intptr_t>(c.id)), instance, nullptr));
        // The controls made so far stay; the caller destroys the dialog, and them with it.
        if (!made.back()) return false;
    }
    // A second pass, because naming a field needs both its window and its label's. Index 0 is a
    // valid label, hence the test for >= 0. A dialog's only field, when it has no label, is named
    // by the caption.
    for (int i = 0; i < dialog.controlCount; ++i) {
        if (const int label = LabelOfField(dialog, i); label >= 0)
            FromHandle(made[static_cast<size_t>(label)])->LabelFor(made[static_cast<size_t>(i)]);
        else if (IsOnlyField(dialog, i) && dialog.caption)
            FromHandle(made[static_cast<size_t>(i)])->SetLabel(dialog.caption);
    }
    return true;
}

// The dialog window: a fixed frame whose close box is there only with WS_SYSMENU, its
// controls drawn in the dialog font at `fontSize` pixels. Every message goes to
// DialogProc.
class DialogWindow final : public FrameWindow {
public:
    DialogWindow(const CreateParams& params, DialogState& state, HWND owner, int fontSize)
        : FrameWindow(params, Request(params, owner, fontSize)), state_(state), clientPosition_{params.x, params.y} {}

    LRESULT Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) override {
        return DialogProc(*this, state_, msg, wParam, lParam);
    }

    // Once shown and framed: the client area goes where the template puts it, the
    // frame around it, and the whole frame stays on the screen.
    void Place() {
        if (!Peer()) return;
        // The frame moves by as much as the client area is off. With the client wanted at (100,
        // 80) and now at (60, 50), the frame shifts by (40, 30), so its borders keep their width.
        // The centre of the shifted frame then picks the work area it is kept within.
        const RECT outer = WindowRect();
        const POINT client = ClientOrigin();
        const int dx = clientPosition_.x - client.x, dy = clientPosition_.y - client.y;
        const RECT wanted{outer.left + dx, outer.top + dy, outer.right + dx, outer.bottom + dy};
        const POINT centre{(wanted.left + wanted.right) / 2, (wanted.top + wanted.bottom) / 2};
        const RECT kept = KeepOnScreen(wanted, Peer()->WorkAreaAt(centre));
        Peer()->PlaceFrame(POINT{kept.left, kept.top});
    }

protected:
    // The default look follows the focus, however it moves.
    void FocusWithin(Window& focus) override { ShowDefaultButton(*this, state_, &focus); }

private:
    static driver::PeerRequest Request(const CreateParams& params, HWND owner, int fontSize) {
        driver::PeerRequest request = RequestOf(driver::PeerKind::Dialog, params);
        request.owner = owner;
        request.fontSize = fontSize;
        return request;
    }

    DialogState& state_;
    POINT clientPosition_;
};

// Lays the dialog out, makes its window and controls, sends WM_INITDIALOG, shows it and loops
// until it has ended or its window is gone. The result is the one given to EndDialog; -1 stands
// for no font peer, a control that could not be made, or a window destroyed without EndDialog.
int RunDialog(const DialogResource& resource, HINSTANCE instance, HWND owner, DLGPROC proc) {
    driver::DialogFontPeer* font = driver::DialogFont();
    if (!font) return -1;
    const SIZE units = font->BaseUnits();
    const DialogGeometry geometry = LayOutDialog(resource, DialogBaseUnits{units.cx, units.cy});
    const int fontSize = FitDialogFont(resource, geometry, font->DesktopSize(), *font);
    Window* ownerWindow = FromHandle(owner);
    // A dialog stands relative to its owner's client area, or to the screen.
    const POINT origin = ownerWindow ? ownerWindow->ClientOrigin() : POINT{0, 0};
    CreateParams params;
    params.text = resource.caption ? resource.caption : "";
    params.style = resource.style;
    // Screen coordinates of the client area: an owner's client origin of (200, 150) and an offset
    // of (10, 20) give (210, 170).
    params.x = origin.x + geometry.offset.x;
    params.y = origin.y + geometry.offset.y;
    params.width = geometry.clientWidth;
    params.height = geometry.clientHeight;

    DialogState state;
    state.proc = proc;
    RunningDialog running(state);
    auto made = std::make_unique<DialogWindow>(params, state, owner, fontSize);
    DialogWindow* dialogWindow = made.get();
    const HWND hwnd = Adopt(std::move(made));
    // Set before the controls are made, so that EndDialog finds this state from the dialog's
    // procedure as early as possible.
    state.hwnd = hwnd;
    if (!MakeControls(resource, geometry, hwnd, instance)) {
        DestroyWindow(hwnd);
        return -1;
    }
    // Both tests are needed: EndDialog leaves the window in being, and DestroyWindow leaves
    // `ended` false.
    auto open = [&] { return !state.ended && IsWindow(hwnd); };
    Window* dialog = FromHandle(hwnd);
    for (Window* c : dialog->Children()) {
        // The template's default is noted before the focus moves, since ShowDefaultButton later
        // rewrites these very style bits. The first such button counts; without one the default
        // stays IDOK.
        if (KindOf(*c) == ControlKind::PushButton && (c->Style() & 0x0F) == BS_DEFPUSHBUTTON) {
            state.defaultId = c->Id();
            break;
        }
    }
    Window* first = NextTabStop(*dialog, nullptr, false);
    const LRESULT focusFirst =
        SendMessage(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first ? first->Handle() : nullptr), 0);
    if (open()) {
        // Looked up afresh, because the procedure may have disabled, hidden or destroyed controls
        // during WM_INITDIALOG. When it returns FALSE, the focus is left as the procedure set it.
        if (focusFirst && (first = NextTabStop(*dialog, nullptr, false))) FocusControl(*first);
        ShowWindow(hwnd, SW_SHOWNORMAL);
        // Showing the window can run the program's code, so the bare pointer is used only if the
        // window still exists.
        if (IsWindow(hwnd)) dialogWindow->Place();
    }
    // The observer hears of the dialog once, when the loop first asks whether to stop. The flag
    // falls before the call, so that coming back here from within it does not report again.
    // Whether the dialog is open is asked anew afterwards, since the observer may have ended it.
    bool firstLook = true;
    RunModalLoop(
        owner,
        [&] {
            if (firstLook && open()) {
                firstLook = false;
                driver::Observed().DialogShown(hwnd, open);
            }
            return !open();
        },
        hwnd, [&](MSG* msg) { return IsWindow(hwnd) && DialogKey(*FromHandle(hwnd), state, msg); });
    // EndDialog only marks and hides, so the window is destroyed here, after the loop. It must
    // happen while `state` is alive, because the window holds a reference to it.
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    return state.ended ? state.result : -1;
}

}  // namespace

ControlKind KindOf(Window& control) {
    const char* name = control.ClassName().c_str();
    if (strcasecmp(name, "Edit") == 0) return ControlKind::Edit;
    if (strcasecmp(name, "Static") == 0) return ControlKind::Static;
    if (strcasecmp(name, "Button") != 0) return ControlKind::Other;
    // The low four bits hold the button's type; the rest, such as WS_TABSTOP, must not disturb the
    // comparison.
    switch (control.Style() & 0x0F) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
            return ControlKind::PushButton;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return ControlKind::CheckButton;
        default:
            return ControlKind::Other;
    }
}

LRESULT DialogProc(Window& dialog, DialogState& state, UINT msg, WPARAM wParam, LPARAM lParam) {
    const HWND hwnd = dialog.Handle();
    if (state.proc) {
        const BOOL handled = state.proc(hwnd, msg, wParam, lParam);
        // The answer to WM_INITDIALOG is passed on even when FALSE, as RunDialog decides the focus
        // by it. If the procedure destroyed the window, `dialog` must not be touched again; the
        // handle was copied beforehand for this test.
        if (handled || msg == WM_INITDIALOG || !IsWindow(hwnd)) return handled;
    }
    switch (msg) {
        case WM_CLOSE:
            // Closing becomes a cancel command to the procedure, which decides whether to call
            // EndDialog. The default handling would destroy the window and lose the result.
            ChooseButton(dialog, IDCANCEL);
            return 0;
        case WM_ERASEBKGND:
            EraseBackground(dialog, reinterpret_cast<HDC>(wParam));
            return 1;
        default:
            return dialog.DefaultProc(msg, wParam, lParam);
    }
}

void FocusControl(Window& control) {
    const HWND hwnd = control.Handle();
    SetFocus(hwnd);
    // The control is looked up again by handle, since the focus change may have destroyed it; a
    // null pointer passes through the cast as null.
    if (auto* edit = dynamic_cast<EditWindow*>(FromHandle(hwnd))) edit->SelectText(0, -1);
}

std::vector<Window*> GroupOf(Window& control) {
    if (!control.Parent()) return {&control};
    const std::vector<Window*>& siblings = control.Parent()->Children();
    const auto at = std::find(siblings.begin(), siblings.end(), &control);
    if (at == siblings.end()) return {&control};
    auto first = at;
    while (first != siblings.begin() && !((*first)->Style() & WS_GROUP)) --first;
    // Starts after the control, so that its own WS_GROUP does not end the group at once. Among A,
    // B, C and D, with WS_GROUP on A and D, B's group is A, B, C.
    auto last = std::next(at);
    while (last != siblings.end() && !((*last)->Style() & WS_GROUP)) ++last;
    return std::vector<Window*>(first, last);
}

Window* NextTabStop(Window& dialog, Window* from, bool backwards) {
    const std::vector<Window*>& controls = dialog.Children();
    const size_t n = controls.size();
    if (n == 0) return nullptr;
    const auto at = std::find(controls.begin(), controls.end(), from);
    // From none, the first step lands on the first (or last) control.
    const size_t start = at != controls.end() ? static_cast<size_t>(at - controls.begin()) : backwards ? 0 : n - 1;
    // With four controls, forwards from index 3 gives (3 + 1) % 4 = 0, and backwards from 0 gives
    // (0 + 4 - 1) % 4 = 3; adding n first keeps the unsigned value from going below zero. The last
    // step returns to the start, so a lone tab stop finds itself.
    for (size_t step = 1; step <= n; ++step) {
        Window* c = controls[backwards ? (start + n - step) % n : (start + step) % n];
        if ((c->Style() & WS_TABSTOP) && c->IsEnabled() && c->IsShown()) return c;
    }
    return nullptr;
}

void ShowDefaultButton(Window& dialog, const DialogState& state, Window* focus) {
    const bool onButton = focus && focus->Parent() == &dialog && KindOf(*focus) == ControlKind::PushButton;
    const int id = onButton ? focus->Id() : state.defaultId;
    bool given = false;
    for (Window* c : dialog.Children()) {
        if (KindOf(*c) != ControlKind::PushButton) continue;
        // Identifiers may repeat, so only the first match gets the look. With the default on OK,
        // focus on Cancel moves the look there, and focus on an edit brings it back.
        const bool isDefault = !given && c->Id() == id;
        given |= isDefault;
        const DWORD look = isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        if ((c->Style() & 0x0F) != look) SendMessage(c->Handle(), BM_SETSTYLE, look, TRUE);
    }
}

void ChooseButton(Window& dialog, int id) {
    const HWND button = GetDlgItem(dialog.Handle(), id);
    // Only a disabled button stops the command. Without a button of that identifier it is still
    // sent, so a dialog with no Cancel button can hear IDCANCEL.
    if (button && !IsWindowEnabled(button)) return;
    SendMessage(dialog.Handle(), WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(0, BN_CLICKED));
}

}  // namespace win16

using namespace win16;

int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
    const DialogResource* resource = FindDialogResource(templateName);
    if (!resource) return -1;
    return RunDialog(*resource, instance, owner, proc);
}

// Only records the result and hides the dialog; RunDialog's loop sees `ended` and destroys the
// window, so the procedure can go on using its handle after this call. A handle that is no running
// dialog's is ignored.
void EndDialog(HWND dlg, int result) {
    DialogState* state = StateOf(dlg);
    if (!state) return;
    state->ended = true;
    state->result = result;
    ShowWindow(dlg, SW_HIDE);
}

HWND GetDlgItem(HWND dlg, int id) {
    Window* dialog = FromHandle(dlg);
    if (!dialog) return nullptr;
    // Identifiers may repeat: the first in template order answers.
    for (Window* c : dialog->Children())
        if (c->Id() == id) return c->Handle();
    return nullptr;
}

void SetDlgItemText(HWND dlg, int id, LPCSTR text) {
    if (HWND item = GetDlgItem(dlg, id)) SetWindowText(item, text);
}

int GetDlgItemText(HWND dlg, int id, LPSTR buffer, int size) {
    if (HWND item = GetDlgItem(dlg, id)) return GetWindowText(item, buffer, size);
    // A missing control reads as empty text.
    return CopyText("", buffer, size);
}

LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dlg, id);
    return item ? SendMessage(item, msg, wParam, lParam) : 0;
}

void CheckDlgButton(HWND dlg, int id, UINT check) { SendDlgItemMessage(dlg, id, BM_SETCHECK, check, 0); }

UINT IsDlgButtonChecked(HWND dlg, int id) { return static_cast<UINT>(SendDlgItemMessage(dlg, id, BM_GETCHECK, 0, 0)); }

// The procedure serves as its own instance, so FreeProcInstance has nothing to release.
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) { return proc; }

void FreeProcInstance(FARPROC) {}
