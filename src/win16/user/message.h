// The program's queue, as the rest of the platform sees it.
#pragma once

#include <memory>

#include "driver/input.h"
#include "win16/user.h"

namespace win16 {

struct QueuedMessage {
    MSG msg;
    std::shared_ptr<driver::NativeInput> input;  // for keys and clicks
    HWND focus = nullptr;                         // the focus when a key was queued
};

// Queues a key or click made of a toolkit event.
void PostInput(const MSG& msg, std::shared_ptr<driver::NativeInput> input);
// The latest queued message of this window, kind and time, or none.
QueuedMessage* FindQueued(HWND hwnd, UINT message, DWORD time);
// The toolkit event of the key or click message now being dispatched, if it is this one.
driver::NativeInput* CurrentInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Takes the next message without waiting (after letting the toolkit deliver what is
// pending); false when none.
bool TakeMessage(MSG* msg, HWND hwnd, UINT first, UINT last, bool remove);
// Waits in the toolkit's event loop until something happens or a timer is due.
void WaitForMessage();

// Whether Shift (VK_SHIFT) or Ctrl (VK_CONTROL) was held at the key or click fetched
// last, as GetKeyState tells it.
bool KeyIsDown(int virtualKey);

// Milliseconds since the queue started, for MSG::time.
DWORD MessageTime();

}  // namespace win16
