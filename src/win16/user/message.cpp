// The program's queue: posted messages and input in arrival order, then the quit
// message, then paints, then timers; sent messages call the procedure at once.
#include "user/message.h"

#include <chrono>
#include <deque>
#include <vector>

#include "driver/event_loop.h"
#include "user/timer.h"
#include "user/window.h"

namespace win16 {
namespace {

struct Queue {
    std::deque<QueuedMessage> posted;
    bool quit = false;
    int quitCode = 0;
    QueuedMessage lastTaken{};  // what TranslateMessage and DispatchMessage may be given
    unsigned modifiers = 0;     // MK_SHIFT, MK_CONTROL at the input fetched last
};

Queue& TheQueue() {
    static Queue queue;
    // What was queued for a destroyed window is dropped.
    [[maybe_unused]] static const bool subscribed = (OnWindowGone([](HWND hwnd) {
                                                         std::erase_if(queue.posted, [&](const QueuedMessage& m) {
                                                             return m.msg.hwnd == hwnd;
                                                         });
                                                     }),
                                                     true);
    return queue;
}

// The key and click messages being dispatched, innermost last.
std::vector<QueuedMessage>& Dispatching() {
    static std::vector<QueuedMessage> stack;
    return stack;
}

bool InRange(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

bool ForWindow(HWND msgHwnd, HWND filter) { return !filter || msgHwnd == filter; }

bool Same(const MSG& a, const MSG& b) {
    return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam &&
           a.time == b.time;
}

bool TakePaint(MSG* msg, HWND filter) {
    for (Window* w : TopLevelWindows()) {
        // A minimized window shows its icon; it is painted when it is restored.
        if (!w->PaintsItself() || w->Paint().Empty() || !w->IsShown() || w->IsMinimized()) continue;
        if (!ForWindow(w->Handle(), filter)) continue;
        *msg = MSG{w->Handle(), WM_PAINT, 0, 0, MessageTime(), {0, 0}};
        return true;
    }
    return false;
}

// Keys are typed into the window that has the focus when the program takes them, as
// typing ahead of the program expects: a key that went to the focus of its time follows
// the focus where it has moved since (a Tab the program took after the key was typed).
void FollowFocus(QueuedMessage& queued) {
    switch (queued.msg.message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            break;
        default:
            return;
    }
    if (!queued.input) return;
    const HWND now = GetFocus();
    if (!now || queued.msg.hwnd != queued.focus || now == queued.focus) return;
    Window* w = FromHandle(now);
    if (!w || !w->TakeKey(*queued.input)) return;
    queued.msg.hwnd = now;
    queued.focus = now;
}

}  // namespace

DWORD MessageTime() {
    static const auto start = std::chrono::steady_clock::now();
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

void PostInput(const MSG& msg, std::shared_ptr<driver::NativeInput> input) {
    TheQueue().posted.push_back(QueuedMessage{msg, std::move(input), GetFocus()});
}

QueuedMessage* FindQueued(HWND hwnd, UINT message, DWORD time) {
    auto& posted = TheQueue().posted;
    for (auto it = posted.rbegin(); it != posted.rend(); ++it)
        if (it->msg.hwnd == hwnd && it->msg.message == message && it->msg.time == time) return &*it;
    return nullptr;
}

driver::NativeInput* CurrentInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& stack = Dispatching();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        const MSG& m = it->msg;
        if (m.hwnd == hwnd && m.message == message && m.wParam == wParam && m.lParam == lParam) return it->input.get();
    }
    return nullptr;
}

bool TakeMessage(MSG* msg, HWND hwnd, UINT first, UINT last, bool remove) {
    driver::EventLoop().ProcessPending();
    Queue& q = TheQueue();
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        FollowFocus(*it);
        if (!ForWindow(it->msg.hwnd, hwnd) || !InRange(it->msg.message, first, last)) continue;
        *msg = it->msg;
        q.lastTaken = *it;
        if (remove) {
            if (it->input) q.modifiers = it->input->Modifiers();
            q.posted.erase(it);
        }
        return true;
    }
    if (q.quit && InRange(WM_QUIT, first, last)) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, MessageTime(), {0, 0}};
        if (remove) q.quit = false;
        q.lastTaken = QueuedMessage{*msg, nullptr};
        return true;
    }
    const bool paint = InRange(WM_PAINT, first, last) && TakePaint(msg, hwnd);
    if (!paint && !(InRange(WM_TIMER, first, last) && TakeTimer(hwnd, msg, remove))) return false;
    msg->time = MessageTime();
    q.lastTaken = QueuedMessage{*msg, nullptr};
    return true;
}

bool KeyIsDown(int virtualKey) {
    const unsigned bit = virtualKey == VK_SHIFT ? MK_SHIFT : virtualKey == VK_CONTROL ? MK_CONTROL : 0;
    return (TheQueue().modifiers & bit) != 0;
}

void WaitForMessage() { driver::EventLoop().Wait(MillisecondsToNextTimer()); }

}  // namespace win16

using namespace win16;

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last) {
    if (!msg) return FALSE;
    while (!TakeMessage(msg, hwnd, first, last, true)) WaitForMessage();
    return msg->message != WM_QUIT;
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    if (!msg) return FALSE;
    return TakeMessage(msg, hwnd, first, last, (remove & PM_REMOVE) != 0);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !FromHandle(hwnd)) return FALSE;
    TheQueue().posted.push_back(QueuedMessage{MSG{hwnd, message, wParam, lParam, MessageTime(), {0, 0}}, nullptr});
    driver::EventLoop().WakeUp();
    return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FromHandle(hwnd);
    return w ? w->Call(message, wParam, lParam) : 0;
}

void PostQuitMessage(int exitCode) {
    TheQueue().quit = true;
    TheQueue().quitCode = exitCode;
    driver::EventLoop().WakeUp();
}

namespace {

// The characters of a key the program posted itself, as a plain keyboard types them.
std::string CharactersOfKey(WPARAM vk) {
    if (vk >= 'A' && vk <= 'Z') return std::string(1, static_cast<char>(vk - 'A' + 'a'));
    if ((vk >= '0' && vk <= '9') || vk == VK_SPACE || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_BACK ||
        vk == VK_TAB)
        return std::string(1, static_cast<char>(vk));
    return {};
}

}  // namespace

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    Queue& q = TheQueue();
    const bool fetched = Same(*msg, q.lastTaken.msg);
    const std::string chars =
        fetched && q.lastTaken.input ? q.lastTaken.input->Characters() : CharactersOfKey(msg->wParam);
    if (chars.empty()) return FALSE;
    const UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    // The characters come next, before any later key message.
    auto at = q.posted.begin();
    for (unsigned char c : chars)
        at = std::next(q.posted.insert(
            at, QueuedMessage{MSG{msg->hwnd, charMessage, c, msg->lParam, msg->time, msg->pt}, nullptr}));
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, static_cast<UINT>(msg->wParam), msg->time);
        return 0;
    }
    Window* w = FromHandle(msg->hwnd);
    if (!w) return 0;
    Queue& q = TheQueue();
    if (!q.lastTaken.input || !Same(*msg, q.lastTaken.msg)) return w->Call(msg->message, msg->wParam, msg->lParam);
    Dispatching().push_back(q.lastTaken);
    q.lastTaken = QueuedMessage{};  // one dispatch per fetched event
    const LRESULT result = w->Call(msg->message, msg->wParam, msg->lParam);
    Dispatching().pop_back();
    return result;
}
