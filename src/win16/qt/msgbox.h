// The message box's toolkit dialog, shown without blocking; the loop runs in user/.
#pragma once

#include <memory>
#include <string>

#include "driver/message_box.h"
#include "win16/user.h"

class QPushButton;

namespace win16::qt {

// The peer the toolkit installs: the functions below.
std::unique_ptr<driver::MessageBoxPeer> MakeMessageBoxPeer();

// Shows the box (the owner's top-level window, if any, is its parent) and returns its
// window, or none when it cannot be made.
HWND OpenMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT style);
// The identifier of the button pressed; 0 while the box is open.
int MessageBoxAnswer(HWND box);
// Whether the box closed without a button (its owner was destroyed, say).
bool MessageBoxGone(HWND box);
// What Escape would answer; 0 when the box has no such button.
int MessageBoxEscapeAnswer(HWND box);
// The box's button of that answer; none where the box does not offer it.
QPushButton* MessageBoxButton(HWND box, int answer);

}  // namespace win16::qt
