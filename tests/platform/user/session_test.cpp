// The end of the session: the session manager's question and the termination signals.
#include <csignal>

#include "support/wait.h"
#include "support/window_fixture.h"
#include "user/session.h"

namespace {

// Checks how a session ends: windows are asked with WM_QUERYENDSESSION and then told the outcome
// by WM_ENDSESSION, with TRUE in wParam if the session ends and FALSE if it goes on. The question
// comes either directly through `automation` or from a termination signal, and after a signal that
// nobody refuses a quit message follows as well. Installed as `answer`, this function refuses by
// replying 0 to the question and leaves other messages without a reply.
std::optional<LRESULT> Refuse(HWND, UINT msg, WPARAM, LPARAM) {
    return msg == WM_QUERYENDSESSION ? std::optional<LRESULT>(0) : std::nullopt;
}

// Both filter bounds are WM_QUIT, so other messages stay queued. The quit message is removed, or
// the second round of the signal test would find the one from the first.
bool TakeQuit() {
    MSG msg;
    return PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

}  // namespace

TEST_F(WindowTest, SessionQueryAsksEachWindowAndTellsItTheEnd) {
    HWND first = MakeWindow();
    HWND second = MakeWindow();
    EXPECT_TRUE(automation::QueryEndSession());
    const auto queries = SeenOf(WM_QUERYENDSESSION);
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_EQ(queries[0].hwnd, first);
    EXPECT_EQ(queries[1].hwnd, second);
    const auto ends = SeenOf(WM_ENDSESSION);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_TRUE(IsWindow(first)) << "the end of the session destroys no window";
}

TEST_F(WindowTest, RefusedSessionQueryStopsAskingAndTellsTheSessionGoesOn) {
    MakeWindow();
    MakeWindow();
    answer = Refuse;
    EXPECT_FALSE(automation::QueryEndSession());
    EXPECT_EQ(SeenOf(WM_QUERYENDSESSION).size(), 1u);
    const auto ends = SeenOf(WM_ENDSESSION);
    // One window was asked but two are told: the end message also goes to the window the query
    // never reached.
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].wParam, static_cast<WPARAM>(FALSE));
}

TEST_F(WindowTest, TerminationSignalEndsTheSessionAndThenTheProgram) {
    win16::WatchSessionEnd();
    for (int sig : {SIGTERM, SIGHUP}) {
        HWND w = MakeWindow();
        Forget();
        std::raise(sig);
        ASSERT_TRUE(WaitUntil([&] {
            Pump();
            return !SeenOf(WM_ENDSESSION).empty();
        }));
        EXPECT_EQ(Order({WM_QUERYENDSESSION, WM_ENDSESSION}), (std::vector<UINT>{WM_QUERYENDSESSION, WM_ENDSESSION}));
        EXPECT_EQ(SeenOf(WM_ENDSESSION)[0].wParam, static_cast<WPARAM>(TRUE));
        EXPECT_EQ(SeenOf(WM_ENDSESSION)[0].hwnd, w);
        EXPECT_TRUE(TakeQuit()) << "the loop ends after the session";
        DestroyWindow(w);
        // The window is already destroyed; the next signal starts with an empty list and a new
        // window.
        windows.clear();
    }
}

TEST_F(WindowTest, RefusedTerminationSignalLeavesTheProgramRunning) {
    win16::WatchSessionEnd();
    MakeWindow();
    answer = Refuse;
    std::raise(SIGTERM);
    ASSERT_TRUE(WaitUntil([&] {
        Pump();
        return !SeenOf(WM_ENDSESSION).empty();
    }));
    ASSERT_EQ(SeenOf(WM_ENDSESSION).size(), 1u);
    EXPECT_EQ(SeenOf(WM_ENDSESSION)[0].wParam, static_cast<WPARAM>(FALSE));
    EXPECT_FALSE(TakeQuit());
}
