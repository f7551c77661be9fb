// A toolkit input event held by the message made of it. The window's default procedure
// hands it on to the widget, so a key or click acts on a control only after the loop
// that fetched it has had its look.
#pragma once

#include <string>

#include "win16/types.h"

namespace win16::driver {

class WindowPeer;

// Set in the lParam of the WM_SYSKEYUP of an Alt pressed and released with no other
// key between: that release works the menu bar.
constexpr LPARAM kAltAlone = 1 << 25;

class NativeInput {
public:
    virtual ~NativeInput() = default;
    // Gives the widget the event as it came (a key without the characters it types:
    // those come as WM_CHAR).
    virtual void Deliver() = 0;
    // The characters the key types, UTF-8, for TranslateMessage.
    virtual std::string Characters() const = 0;
    // MK_SHIFT and MK_CONTROL as they were held.
    virtual unsigned Modifiers() const = 0;
    // Takes on the events of a double-click that the toolkit reported after this press.
    virtual void Append(NativeInput& later) = 0;
    // Gives the event to that window's widget instead: a key whose window lost the focus
    // before the program took it goes where the focus is now.
    virtual void Retarget(WindowPeer& peer) = 0;
};

}  // namespace win16::driver
