#include "user/button.h"

#include "user/dialog.h"

namespace win16 {
namespace {

constexpr DWORD kButtonKind = 0x0F;

}  // namespace

void ClickCheckButton(Window& button) {
    auto* self = dynamic_cast<CheckControl*>(&button);
    if (!self) return;
    const HWND hwnd = button.Handle();
    switch (button.Style() & kButtonKind) {
        case BS_AUTOCHECKBOX:
            self->SetChecked(!self->Checked());
            break;
        case BS_AUTORADIOBUTTON:
            for (Window* other : GroupOf(button)) {
                auto* radio = dynamic_cast<CheckControl*>(other);
                if (radio && other != &button && (other->Style() & kButtonKind) == BS_AUTORADIOBUTTON)
                    radio->SetChecked(false);
            }
            self->SetChecked(true);
            break;
        default:
            break;
    }
    if (IsWindow(hwnd)) button.NotifyParent(BN_CLICKED);
}

std::optional<LRESULT> CheckButtonMessage(CheckControl& button, UINT msg, WPARAM wParam) {
    switch (msg) {
        case BM_GETCHECK:
            return button.Checked() ? 1 : 0;
        case BM_SETCHECK:
            button.SetChecked(wParam != 0);
            return 0;
        default:
            return std::nullopt;
    }
}

}  // namespace win16
