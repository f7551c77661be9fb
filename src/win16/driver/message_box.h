// The desktop's message box. The API side (user/msgbox.cpp) runs the modal loop and
// decides what an answer means; the peer shows the box and tells which button was
// pressed.
#pragma once

#include <memory>
#include <string>

#include "win16/types.h"

namespace win16::driver {

class MessageBoxPeer {
public:
    virtual ~MessageBoxPeer() = default;
    // Shows the box (over the owner's top-level window, if any) with the text and
    // caption in the program's 8-bit code page; returns its window, or none when it
    // cannot be made.
    virtual HWND Open(HWND owner, const std::string& text, const std::string& caption, UINT style) = 0;
    // The identifier of the button pressed; 0 while the box is open.
    virtual int Answer(HWND box) = 0;
    // Whether the box closed without a button (its owner was destroyed, say).
    virtual bool Gone(HWND box) = 0;
    // What Escape would answer; 0 when the box has no such button.
    virtual int EscapeAnswer(HWND box) = 0;
};

// Installed once at start-up by the toolkit side.
void InstallMessageBoxPeer(std::unique_ptr<MessageBoxPeer> peer);
// None while no toolkit is installed: no box can then be shown.
MessageBoxPeer* MessageBoxes();

}  // namespace win16::driver
