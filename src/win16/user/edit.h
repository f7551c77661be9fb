// Single-line edit controls: what their messages mean. The editing itself is the
// toolkit's (qt/edit_window.cpp).
#pragma once

#include <cstddef>
#include <optional>

#include "win16/user.h"

namespace win16 {

class EditControl {
public:
    virtual ~EditControl() = default;
    virtual void LimitText(size_t bytes) = 0;  // 0: no limit
    // Byte offsets; an end of -1 or past the text is its end, a start of -1 leaves no
    // selection. The caret goes to the end.
    virtual void SelectText(int start, int end) = 0;
};

// EM_LIMITTEXT and EM_SETSEL; none for any other message.
std::optional<LRESULT> EditMessage(EditControl& edit, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace win16
