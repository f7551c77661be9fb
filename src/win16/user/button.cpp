/*
 * Turns button messages and clicks into a change of the peer's look or check state and a
 * BN_CLICKED for the parent. Both classes answer to one class name, so each maker reads the kind
 * from the low four style bits and returns null for a kind it does not make. The check state lives
 * in the peer, which BM_GETCHECK, BM_SETCHECK and Clicked share. An automatic button changes its
 * state before the parent is told, so a parent that asks while handling BN_CLICKED reads the new
 * state.
 */
#include "user/button.h"

#include "user/dialog.h"

namespace win16 {
namespace {

constexpr DWORD kButtonKind = 0x0F;

}  // namespace

PushButton::PushButton(const CreateParams& params) : Window(params) {
    MakePeer(RequestOf(driver::PeerKind::PushButton, params));
}

LRESULT PushButton::DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // A dialog moves the default look from button to button as the focus moves.
    if (msg == BM_SETSTYLE) {
        // Only the kind bits change; WS_TABSTOP, WS_GROUP and the rest must survive, since the
        // dialog's keyboard goes by them.
        SetStyle((Style() & ~kButtonKind) | (wParam & kButtonKind));
        if (Peer()) Peer()->SetDefaultLook((wParam & kButtonKind) == BS_DEFPUSHBUTTON);
        return 0;
    }
    return Window::DefaultProc(msg, wParam, lParam);
}

// A click tells the parent at once, as the button's own procedure would.
void PushButton::Clicked() { NotifyParent(BN_CLICKED); }

CheckButton::CheckButton(const CreateParams& params) : Window(params) {
    const DWORD kind = params.style & kButtonKind;
    const bool radio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
    MakePeer(RequestOf(radio ? driver::PeerKind::RadioButton : driver::PeerKind::CheckBox, params));
}

bool CheckButton::Checked() const { return Peer() && Peer()->Checked(); }

void CheckButton::SetChecked(bool checked) {
    if (Peer()) Peer()->SetChecked(checked);
}

LRESULT CheckButton::DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case BM_GETCHECK:
            return Checked() ? 1 : 0;
        case BM_SETCHECK:
            SetChecked(wParam != 0);
            return 0;
        default:
            return Window::DefaultProc(msg, wParam, lParam);
    }
}

void CheckButton::Clicked() {
    // Taken before anything changes, so that the test at the end does not rely on a window that
    // may be gone by then.
    const HWND hwnd = Handle();
    switch (Style() & kButtonKind) {
        case BS_AUTOCHECKBOX:
            SetChecked(!Checked());
            break;
        case BS_AUTORADIOBUTTON:
            // The group includes this button, hence the test against this. Push buttons and plain
            // BS_RADIOBUTTON ones are passed over.
            for (Window* other : GroupOf(*this)) {
                auto* radio = dynamic_cast<CheckButton*>(other);
                if (radio && radio != this && (other->Style() & kButtonKind) == BS_AUTORADIOBUTTON)
                    radio->SetChecked(false);
            }
            SetChecked(true);
            break;
        default:
            break;
    }
    if (IsWindow(hwnd)) NotifyParent(BN_CLICKED);
}

void ClickCheckButton(Window& button) {
    if (auto* check = dynamic_cast<CheckButton*>(&button)) check->Clicked();
}

std::unique_ptr<Window> MakePushButton(const CreateParams& params) {
    const DWORD kind = params.style & kButtonKind;
    if (kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON) return nullptr;
    return std::make_unique<PushButton>(params);
}

std::unique_ptr<Window> MakeCheckButton(const CreateParams& params) {
    switch (params.style & kButtonKind) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return std::make_unique<CheckButton>(params);
        default:
            return nullptr;
    }
}

}  // namespace win16
