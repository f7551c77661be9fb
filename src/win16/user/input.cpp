// Keys and clicks the desktop reports, into the program's queue.
#include "user/class.h"
#include "user/message.h"
#include "user/window.h"

namespace win16 {

void Window::Input(const MSG& msg, std::shared_ptr<driver::NativeInput> input) {
    if (msg.message == WM_LBUTTONDBLCLK || msg.message == WM_RBUTTONDBLCLK) {
        // The toolkit follows the second press with a double-click; the window system
        // of the program turns that press itself into the double-click, for the
        // classes that ask for it.
        if (class_ && !(class_->style & CS_DBLCLKS)) return;
        const UINT down = msg.message == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
        if (QueuedMessage* queued = FindQueued(handle_, down, msg.time)) {
            queued->msg.message = msg.message;
            if (queued->input && input) queued->input->Append(*input);
            return;
        }
    }
    PostInput(msg, std::move(input));
}

bool Window::TakeKey(driver::NativeInput& input) {
    if (!peer_) return false;
    input.Retarget(*peer_);
    return true;
}

}  // namespace win16
