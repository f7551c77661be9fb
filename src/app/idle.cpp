// Idle and sleep detection: at the tick of a running timer, time nobody worked is
// noticed, and on return the user decides whether it is billed.
#include <cstdint>
#include <cstdio>

#include "app/app.h"
#include "core/charges.h"
#include "core/timer_record.h"
#include "dialogs/dialogs.h"
#include "log/log.h"
#include "res/kbx.h"

#define PROFILE_NAME "kobaltix.ini"
#define DEFAULT_IDLE_MINUTES 15
#define SLEEP_MARGIN 60  // seconds a tick may be late before the clock counts as jumped

WORD IdleAsk;
WORD IdleMinutes = DEFAULT_IDLE_MINUTES;

static LONG LastCheck;  // calendar time of the last check; 0 before the first
static LONG AwaySince;  // when the idle time being watched began; 0 while none is
static LONG AwayUntil;  // when it ended, once it has; 0 while it goes on
static BOOL Asking;     // the question is open: its ticks leave the watch alone

// A missing or damaged setting is the default.
void LoadIdleSetting(void) {
    UINT ask = GetPrivateProfileInt("Idle", "Ask", 0, PROFILE_NAME);
    UINT minutes = GetPrivateProfileInt("Idle", "Minutes", DEFAULT_IDLE_MINUTES, PROFILE_NAME);
    IdleAsk = ask == 1 ? 1 : 0;
    IdleMinutes = minutes >= 1 && minutes <= MAX_IDLE_MINUTES ? static_cast<WORD>(minutes) : DEFAULT_IDLE_MINUTES;
}

BOOL SaveIdleSetting(void) {
    char minutes[8];
    std::snprintf(minutes, sizeof minutes, "%u", static_cast<unsigned>(IdleMinutes));
    return WritePrivateProfileString("Idle", "Ask", IdleAsk ? "1" : "0", PROFILE_NAME) &&
           WritePrivateProfileString("Idle", "Minutes", minutes, PROFILE_NAME);
}

// Calendar times wrap in 32 bits as the record's do: a time from a file, or the clock,
// at either end of the range is ordered by the difference, never by overflow.
static LONG SecondsBetween(LONG from, LONG to) {
    return static_cast<LONG>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}

static LONG SecondsBefore(LONG when, LONG seconds) {
    return static_cast<LONG>(static_cast<uint32_t>(when) - static_cast<uint32_t>(seconds));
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

// Asks the desktop at most once a second, and only at the ticks of a running timer.
// A tick much later than its interval means the machine slept: that asks at once. The
// first check after a start only begins the watch, with the setting as it is now.
void CheckIdleTime(HWND hwnd) {
    if (!IsRunning() || Asking) return;
    LONG now = GetCalendarTime();
    if (now == LastCheck) return;
    LONG previous = LastCheck;
    LastCheck = now;
    if (previous == 0 || SecondsBetween(Timer.StartTime, previous) < 0 || SecondsBetween(previous, now) < 0) {
        AwaySince = 0;
        AwayUntil = 0;
        LoadIdleSetting();  // another copy may have changed it since
        return;
    }
    if (!IdleAsk) return;
    if (SecondsBetween(previous, now) > static_cast<LONG>(TickInterval() / 1000) + SLEEP_MARGIN) {
        if (!AwaySince) AwaySince = previous;
        AwayUntil = now;
    } else if (!AwayUntil) {
        LONG idle = GetIdleSeconds();
        if (idle >= static_cast<LONG>(IdleMinutes) * 60) {
            if (!AwaySince) AwaySince = SecondsBefore(now, idle);
        } else if (idle >= 0 && AwaySince) {
            AwayUntil = SecondsBefore(now, idle);
        }
    }
    // While another dialog of the timer is open (its owner disabled), the question waits.
    if (AwayUntil && IsWindowEnabled(hwnd)) AskAboutAwayTime(hwnd, AwaySince, AwayUntil);
}
