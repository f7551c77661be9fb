/*
 * Keeps the armed timers in one list and turns a due one into a WM_TIMER message only when the
 * queue asks for it. SetTimer adds or replaces an entry with its next due time; KillTimer and the
 * window-gone handler drop entries. TakeTimer serves the entry that has been due longest, and
 * MillisecondsToNextTimer tells a waiting loop how long it may sleep. The list has no lock, so
 * calls must not overlap.
 */
#include "user/timer.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "user/window.h"

namespace win16 {
namespace {

using Clock = std::chrono::steady_clock;

// The shortest interval the desktop gives; 0 asks for it.
constexpr UINT kShortest = 10;
// As the window system had a fixed number of timers, so do we.
constexpr size_t kMaxTimers = 32;

struct Timer {
    HWND hwnd;
    UINT id;
    UINT interval;  // as asked
    TIMERPROC proc;
    Clock::time_point due;
};

std::vector<Timer>& Timers() {
    static std::vector<Timer> timers;
    // A destroyed window's timers go with it.
    [[maybe_unused]] static const bool subscribed = (OnWindowGone([](HWND hwnd) {
                                                         std::erase_if(timers, [&](const Timer& t) { return t.hwnd == hwnd; });
                                                     }),
                                                     true);
    return timers;
}

// Shorter requests are raised to the minimum: 0 and 3 both give 10 ms, while 1000 stays 1000.
Clock::duration Period(UINT interval) { return std::chrono::milliseconds(std::max(interval, kShortest)); }

}  // namespace

bool TakeTimer(HWND hwnd, MSG* msg, bool remove) {
    const auto now = Clock::now();
    // The earliest due time wins, so a fast timer cannot starve a slow one. Without remove, the
    // due time stays and the next call finds the same timer again.
    Timer* first = nullptr;
    for (Timer& t : Timers())
        if (t.due <= now && (!hwnd || t.hwnd == hwnd) && (!first || t.due < first->due)) first = &t;
    if (!first) return false;
    *msg = MSG{first->hwnd, WM_TIMER, first->id, reinterpret_cast<LPARAM>(first->proc), 0, {0, 0}};
    // A timer that was not served in time gives one message, not a burst.
    if (remove) first->due = now + Period(first->interval);
    return true;
}

int MillisecondsToNextTimer() {
    if (Timers().empty()) return -1;
    auto next = Timers().front().due;
    for (const Timer& t : Timers()) next = std::min(next, t.due);
    // Rounded up, so 0.4 ms left gives 1 and the caller does not wake too early; an overdue timer
    // gives 0.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
    return static_cast<int>(std::max<decltype(wait)>(wait, 0));
}

std::vector<std::pair<UINT, UINT>> TimersOf(HWND hwnd) {
    std::vector<std::pair<UINT, UINT>> out;
    for (const Timer& t : Timers())
        if (t.hwnd == hwnd) out.emplace_back(t.id, t.interval);
    return out;
}

}  // namespace win16

UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc) {
    using namespace win16;
    if (hwnd && !FromHandle(hwnd)) return 0;
    auto& timers = Timers();
    const auto due = Clock::now() + Period(elapse);
    if (hwnd) {
        auto it =
            std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
        // Setting a window's timer again restarts it in place, which works even when the table is
        // full.
        if (it != timers.end()) {
            *it = Timer{hwnd, id, elapse, proc, due};
            return id ? id : 1;
        }
    }
    if (timers.size() >= kMaxTimers) return 0;
    if (!hwnd) {
        // A timer without a window gets a fresh identifier.
        id = 1;
        while (std::any_of(timers.begin(), timers.end(), [&](const Timer& t) { return !t.hwnd && t.id == id; })) ++id;
    }
    timers.push_back(Timer{hwnd, id, elapse, proc, due});
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT id) {
    auto& timers = win16::Timers();
    const auto before = timers.size();
    std::erase_if(timers, [&](const win16::Timer& t) { return t.hwnd == hwnd && t.id == id; });
    return timers.size() != before;
}
