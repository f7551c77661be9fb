/*
 * Puts an edit control's text, selection and length limit through to its desktop peer, and keeps
 * no copy of the text here. DefaultProc unpacks the 16-bit message parameters into peer calls, and
 * Edited carries changes the other way, to the parent. Without a peer, reads give an empty string
 * and writes do nothing.
 */
#include "user/edit.h"

namespace win16 {

EditWindow::EditWindow(const CreateParams& params) : Window(params) {
    MakePeer(RequestOf(driver::PeerKind::Edit, params));
}

std::string EditWindow::Text() const { return Peer() ? Peer()->Text() : std::string(); }

void EditWindow::SetText(const std::string& text) {
    if (Peer()) Peer()->SetText(text);
}

void EditWindow::SelectText(int start, int end) {
    if (Peer()) Peer()->SelectText(start, end);
}

LRESULT EditWindow::DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case EM_LIMITTEXT:
            // Only the low 16 bits of wParam count, so 0x10005 limits the text to 5.
            if (Peer()) Peer()->LimitText(static_cast<size_t>(static_cast<WORD>(wParam)));
            return 0;
        case EM_SETSEL: {
            // Start and end in the low and high words; -1 stands for "none" and "the end".
            const auto start = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam)));
            // The signed 16-bit cast makes a word of 0xFFFF read as -1; a start of 0 with an end
            // of -1 thus selects the whole text.
            const auto end = static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lParam)));
            SelectText(start < 0 ? -1 : start, end < 0 ? -1 : end);
            return TRUE;
        }
        default:
            return Window::DefaultProc(msg, wParam, lParam);
    }
}

void EditWindow::Edited() { NotifyParent(EN_CHANGE); }

std::unique_ptr<Window> MakeEdit(const CreateParams& params) { return std::make_unique<EditWindow>(params); }

}  // namespace win16
