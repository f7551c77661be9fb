// The keyboard of a dialog: the loop offers each message here before it dispatches it.
#include <cctype>
#include <string>

#include "user/button.h"
#include "user/dialog.h"

namespace win16 {
namespace {

// Shift as the keys in the queue left it, so Shift+Tab reads right however late the
// loop takes it.
bool shiftDown = false;

bool Takes(Window* c) { return c->IsEnabled() && c->IsShown(); }

bool IsButton(ControlKind kind) { return kind == ControlKind::PushButton || kind == ControlKind::CheckButton; }

// The letter after a single '&' of a control's text, in lower case; 0 for none.
char MnemonicOf(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&') return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
        ++i;
    }
    return 0;
}

Window* Focused(Window& dialog) {
    Window* focus = FromHandle(GetFocus());
    return focus && focus->Parent() == &dialog ? focus : nullptr;
}

// The push button Return chooses: the focused one, else the template's default.
int DefaultButton(const DialogState& state, Window* focus) {
    return focus && KindOf(*focus) == ControlKind::PushButton ? focus->Id() : state.defaultId;
}

void MoveInGroup(Window& focus, bool backwards) {
    std::vector<Window*> group = GroupOf(focus);
    const size_t n = group.size();
    size_t at = 0;
    while (group[at] != &focus) ++at;
    for (size_t step = 1; step < n; ++step) {
        Window* c = group[backwards ? (at + n - step) % n : (at + step) % n];
        if (!Takes(c) || KindOf(*c) == ControlKind::Static) continue;
        FocusControl(*c);
        if ((c->Style() & 0x0F) == BS_AUTORADIOBUTTON) ClickCheckButton(*c);
        return;
    }
}

// Acts on the next control after the focus whose mnemonic is the character.
bool Mnemonic(Window& dialog, Window* focus, char typed) {
    const char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(typed)));
    if (!std::isalnum(static_cast<unsigned char>(wanted))) return false;
    const std::vector<Window*>& controls = dialog.Children();
    const size_t n = controls.size();
    size_t start = n - 1;
    for (size_t i = 0; i < n; ++i)
        if (controls[i] == focus) start = i;
    for (size_t step = 1; step <= n; ++step) {
        Window* c = controls[(start + step) % n];
        const ControlKind kind = KindOf(*c);
        if (kind == ControlKind::Edit || !Takes(c) || MnemonicOf(c->Text()) != wanted) continue;
        switch (kind) {
            case ControlKind::PushButton:
                ChooseButton(dialog, c->Id());
                break;
            case ControlKind::CheckButton:
                FocusControl(*c);
                ClickCheckButton(*c);
                break;
            default:
                // A label hands the focus to the control it stands before.
                if (Window* next = NextTabStop(dialog, c, false)) FocusControl(*next);
                break;
        }
        return true;
    }
    return false;
}

}  // namespace

bool DialogKey(Window& dialog, const DialogState& state, MSG* msg) {
    Window* target = FromHandle(msg->hwnd);
    if (!target || target->TopLevel() != &dialog) return false;
    Window* focus = Focused(dialog);
    switch (msg->message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            switch (msg->wParam) {
                case VK_SHIFT:
                    shiftDown = true;
                    return false;
                case VK_TAB:
                    if (Window* next = NextTabStop(dialog, focus, shiftDown)) FocusControl(*next);
                    return true;
                case VK_RETURN:
                    ChooseButton(dialog, DefaultButton(state, focus));
                    return true;
                case VK_ESCAPE:
                    ChooseButton(dialog, IDCANCEL);
                    return true;
                case VK_LEFT:
                case VK_UP:
                case VK_RIGHT:
                case VK_DOWN:
                    if (!focus || !IsButton(KindOf(*focus))) return false;
                    MoveInGroup(*focus, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
                    return true;
                default:
                    return false;
            }
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (msg->wParam == VK_SHIFT) shiftDown = false;
            return false;
        case WM_CHAR:
            // Plain letters are mnemonics only where the focus takes no typing.
            if (focus && KindOf(*focus) == ControlKind::Edit) return false;
            return Mnemonic(dialog, focus, static_cast<char>(msg->wParam));
        case WM_SYSCHAR:
            return Mnemonic(dialog, focus, static_cast<char>(msg->wParam));
        default:
            return false;
    }
}

}  // namespace win16
