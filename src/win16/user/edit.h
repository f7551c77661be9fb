// The "Edit" class: single-line edit controls and what their messages mean. The
// editing itself is the desktop's.
#pragma once

#include "user/window.h"

namespace win16 {

class EditWindow final : public Window {
public:
    explicit EditWindow(const CreateParams& params);
    std::string Text() const override;
    void SetText(const std::string& text) override;
    // Byte offsets; an end of -1 or past the text is its end, a start of -1 leaves no
    // selection. The caret goes to the end.
    void SelectText(int start, int end);
    LRESULT DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Every change of the text, the program's or the user's, after it is made.
    void Edited() override;
};

std::unique_ptr<Window> MakeEdit(const CreateParams& params);

}  // namespace win16
