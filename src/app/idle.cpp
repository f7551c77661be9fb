// Idle and sleep detection: at the tick of a running timer, time nobody worked is
// noticed, and on return the user decides whether it is billed.
#include <cstdint>

#include "app/app.h"
#include "core/charges.h"
#include "core/idle_setting.h"
#include "core/timer_record.h"
#include "dialogs/dialogs.h"
#include "log/log.h"
#include "res/kbx.h"

#define SLEEP_MARGIN 60  // seconds a tick may be late before the clock counts as jumped
#define QUERY_SECONDS 60  // the longest between two questions to the desktop
#define AWAY_SECONDS 5    // while the user is away, how soon a return is noticed

static LONG LastCheck;    // calendar time of the last check; 0 before the first of a run
static LONG ClosedSince;  // a running timer shown from its file: its last save; else 0
static LONG AwaySince;  // when the idle time being watched began; 0 while none is
static LONG AwayUntil;  // when it ended, once it has; 0 while it goes on
static BOOL Asking;     // the question is open: its ticks leave the watch alone
static LONG NextQuery;  // calendar time the desktop is next asked; 0: at the next check

// Calendar times wrap in 32 bits as the record's do: a time from a file, or the clock,
// at either end of the range is ordered by the difference, never by overflow.
static LONG SecondsBetween(LONG from, LONG to) {
    return static_cast<LONG>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}

static LONG SecondsBefore(LONG when, LONG seconds) {
    return static_cast<LONG>(static_cast<uint32_t>(when) - static_cast<uint32_t>(seconds));
}

static LONG SecondsAfter(LONG when, LONG seconds) {
    return static_cast<LONG>(static_cast<uint32_t>(when) + static_cast<uint32_t>(seconds));
}

// Stopped as of that moment, with the figures and the log line of then; not saved.
static void StopAsOf(HWND hwnd, LONG when) {
    Modified = 1;
    KillTimer(hwnd, TICK_TIMER);
    StopTimingAt(when);
    EnableWindow(StopButton, FALSE);
    EnableWindow(StartButton, TRUE);
    LogEventAt("Stop", when);
    InvalidateRect(hwnd, NULL, FALSE);
}

// The away time never reaches back before the timer's start, so no count goes down.
static void AskAboutAwayTime(HWND hwnd, LONG from, LONG to) {
    if (SecondsBetween(Timer.StartTime, from) < 0) from = Timer.StartTime;
    if (SecondsBetween(from, to) <= 0) return;
    Asking = TRUE;
    int answer = RunAwayQuestion(hwnd, from, to);
    Asking = FALSE;
    AwaySince = 0;
    AwayUntil = 0;
    NextQuery = 0;
    LastCheck = GetCalendarTime();
    if (!IsRunning()) return;  // stopped meanwhile: there is nothing left to take back
    if (answer == IDD_DISCARD) {
        StopAsOf(hwnd, from);
        SendMessage(hwnd, WM_COMMAND, IDC_START, 0);
    } else if (answer == IDD_STOPAT) {
        StopAsOf(hwnd, from);
        SendMessage(hwnd, WM_COMMAND, IDM_SAVE, 0);
    }
}

// A start, or a running timer shown from its file, begins a new watch at the next check.
// A timer that was closed while it ran was away from its last save: that first check
// asks about the time since, when it is longer than the minutes.
void BeginIdleWatch(LONG closedSince) {
    LastCheck = 0;
    ClosedSince = closedSince;
}

// Looks at most once a second, and only at the ticks of a running timer. The desktop is
// asked only when the idle time can have reached the setting (it grows no faster than
// the clock), at least once a minute, and every few seconds while the user is away.
// A tick much later than its interval means the machine slept: that asks at once. The
// first check after a start only begins the watch; so does the first with Ask on.
void CheckIdleTime(HWND hwnd) {
    if (!IsRunning() || Asking) return;
    LONG now = GetCalendarTime();
    if (now == LastCheck) return;
    LONG previous = LastCheck;
    LastCheck = now;
    LoadIdleSetting();
    if (previous == 0 || SecondsBetween(previous, now) < 0 || !IdleAsk) {
        AwaySince = 0;
        AwayUntil = 0;
        NextQuery = 0;
        if (previous == 0 && IdleAsk && ClosedSince &&
            SecondsBetween(ClosedSince, now) > static_cast<LONG>(IdleMinutes) * 60) {
            AwaySince = ClosedSince;
            AwayUntil = now;
        }
        ClosedSince = 0;
        if (!AwayUntil) return;
    }
    if (SecondsBetween(previous, now) > static_cast<LONG>(TickInterval() / 1000) + SLEEP_MARGIN) {
        if (!AwaySince) AwaySince = previous;
        AwayUntil = now;
    } else if (!AwayUntil && (NextQuery == 0 || SecondsBetween(NextQuery, now) >= 0)) {
        LONG idle = GetIdleSeconds();
        LONG setting = static_cast<LONG>(IdleMinutes) * 60;
        if (idle >= setting) {
            if (!AwaySince) AwaySince = SecondsBefore(now, idle);
        } else if (idle >= 0 && AwaySince) {
            AwayUntil = SecondsBefore(now, idle);
        }
        LONG wait = AwaySince ? AWAY_SECONDS : idle >= 0 ? setting - idle : QUERY_SECONDS;
        NextQuery = SecondsAfter(now, wait < QUERY_SECONDS ? wait : QUERY_SECONDS);
    }
    // While another dialog of the timer is open (its owner disabled), the question waits.
    if (AwayUntil && IsWindowEnabled(hwnd)) AskAboutAwayTime(hwnd, AwaySince, AwayUntil);
}
