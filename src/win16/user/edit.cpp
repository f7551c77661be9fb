#include "user/edit.h"

namespace win16 {

std::optional<LRESULT> EditMessage(EditControl& edit, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case EM_LIMITTEXT:
            edit.LimitText(static_cast<size_t>(static_cast<WORD>(wParam)));
            return 0;
        case EM_SETSEL: {
            // Start and end in the low and high words; -1 stands for "none" and "the end".
            const auto start = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam)));
            const auto end = static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lParam)));
            edit.SelectText(start < 0 ? -1 : start, end < 0 ? -1 : end);
            return TRUE;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace win16
