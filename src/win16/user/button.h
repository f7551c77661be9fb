// The "Button" class: push buttons, check boxes and radio buttons, and what a click and
// their messages do. The desktop only shows them and reports clicks.
#pragma once

#include "user/window.h"

namespace win16 {

class PushButton final : public Window {
public:
    explicit PushButton(const CreateParams& params);
    LRESULT DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void Clicked() override;
};

class CheckButton final : public Window {
public:
    explicit CheckButton(const CreateParams& params);
    bool Checked() const;
    void SetChecked(bool checked);
    LRESULT DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // A click by mouse, Space or mnemonic. An automatic check box toggles; an automatic
    // radio button checks itself and clears the other automatic radio buttons of its
    // group. Then the parent hears BN_CLICKED.
    void Clicked() override;
};

// A click on a check box or radio button, as the dialog's keyboard makes one.
void ClickCheckButton(Window& button);

std::unique_ptr<Window> MakePushButton(const CreateParams& params);
std::unique_ptr<Window> MakeCheckButton(const CreateParams& params);

}  // namespace win16
