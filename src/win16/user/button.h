// Check boxes and radio buttons: what a click and their messages do. The toolkit's part
// (qt/check_window.cpp) shows them and reports clicks.
#pragma once

#include <optional>

#include "user/window.h"

namespace win16 {

class CheckControl {
public:
    virtual ~CheckControl() = default;
    virtual bool Checked() const = 0;
    virtual void SetChecked(bool checked) = 0;
};

// A click on a check box or radio button, by mouse, Space or mnemonic. An automatic
// check box toggles; an automatic radio button checks itself and clears the other
// automatic radio buttons of its group. Then the parent hears BN_CLICKED.
void ClickCheckButton(Window& button);

// BM_GETCHECK and BM_SETCHECK; none for any other message.
std::optional<LRESULT> CheckButtonMessage(CheckControl& button, UINT msg, WPARAM wParam);

}  // namespace win16
