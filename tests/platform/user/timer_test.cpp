// Window timers.
#include "support/wait.h"
#include "support/window_fixture.h"

namespace {

// Checks SetTimer and KillTimer through WM_TIMER messages, whose wParam carries the timer's
// identifier, and through a callback. This helper counts the recorded ticks of one identifier,
// each match adding 1. Ticks get into the record only while the queue is pumped, so a test that
// awaits one pumps repeatedly until the count is reached.
size_t TicksOf(const std::vector<Seen>& seen, UINT id) {
    size_t n = 0;
    for (const Seen& s : seen) n += s.message == WM_TIMER && s.wParam == id;
    return n;
}

}  // namespace

TEST_F(WindowTest, TimerTicksAsWindowTimerMessagesUntilKilled) {
    HWND w = MakeWindow();
    ASSERT_EQ(SetTimer(w, 104, 200, nullptr), 104u);
    EXPECT_TRUE(WaitUntil([&] {
        Pump();
        return TicksOf(seen, 104) >= 2;
    }));
    // A timer that fell behind while nobody fetched gives one message, not a burst.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    // The sleep covers about five intervals of 200 ms, yet one tick is expected. The record is
    // cleared before pumping so that earlier ticks do not count.
    Forget();
    Pump();
    EXPECT_EQ(TicksOf(seen, 104), 1u);
    EXPECT_TRUE(KillTimer(w, 104));
    // Armed after the kill with the same interval: once it ticked, 104 would have too.
    Forget();
    ASSERT_EQ(SetTimer(w, 105, 200, nullptr), 105u);
    EXPECT_TRUE(WaitUntil([&] {
        Pump();
        return TicksOf(seen, 105) >= 1;
    }));
    KillTimer(w, 105);
    EXPECT_EQ(TicksOf(seen, 104), 0u);
    EXPECT_FALSE(KillTimer(w, 104));
}

TEST_F(WindowTest, SettingAnArmedTimerAgainReplacesItsInterval) {
    HWND w = MakeWindow();
    // Ten minutes is far too long to tick during the test, so the ticks awaited below can come
    // only from the 10 ms interval.
    SetTimer(w, 104, 600000, nullptr);
    SetTimer(w, 104, 10, nullptr);
    const auto timers = automation::Timers(w);
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].interval, 10u);
    EXPECT_TRUE(WaitUntil([&] {
        Pump();
        return TicksOf(seen, 104) >= 2;
    })) << "the new interval is in force at once";
    KillTimer(w, 104);
}

TEST_F(WindowTest, IntervalZeroTicksAtTheShortestInterval) {
    HWND w = MakeWindow();
    ASSERT_NE(SetTimer(w, 1, 0, nullptr), 0u);
    EXPECT_TRUE(WaitUntil([&] {
        Pump();
        return TicksOf(seen, 1) >= 1;
    }));
    KillTimer(w, 1);
}

TEST_F(WindowTest, SetTimerReturnsZeroWhenNoTimerIsLeft) {
    HWND w = MakeWindow();
    UINT id = 1;
    while (SetTimer(w, id, 60000, nullptr) != 0) ++id;
    // `id` is now the first one refused, with 1 to id - 1 armed. If three timers were available,
    // it would be 4.
    EXPECT_GT(id, 1u);
    EXPECT_EQ(SetTimer(w, id, 60000, nullptr), 0u);
    EXPECT_NE(SetTimer(w, 1, 50000, nullptr), 0u) << "re-arming an armed timer needs no new one";
    KillTimer(w, 1);
    EXPECT_EQ(SetTimer(w, id, 60000, nullptr), id) << "a killed timer frees its place";
    // Runs up to and including `id`, which took the place that timer 1 gave up.
    for (UINT i = 1; i <= id; ++i) KillTimer(w, i);
}

TEST_F(WindowTest, TimerWithCallbackCallsItFromDispatch) {
    // Static because a lambda must capture nothing to convert to a plain callback pointer; the
    // reset below serves repeated runs in one process.
    static int called = 0;
    called = 0;
    const UINT id = SetTimer(nullptr, 0, 5, [](HWND, UINT, UINT, DWORD) { ++called; });
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(WaitUntil([&] {
        Pump();
        return called >= 1;
    }));
    // Without a window the timer is known by the identifier SetTimer returned, not by the 0 passed
    // in.
    KillTimer(nullptr, id);
}
