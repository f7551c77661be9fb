#include <cstdint>
#include <cstdio>
#include <ctime>

#include "core/timer_record.h"
#include "dialogs/dialogs.h"
#include "res/kbx.h"

#define CLOCK_TEXT_SIZE 8
#define AWAY_TEXT_SIZE 96

// Must be set before RunDialog, since WM_INITDIALOG reads them.
static LONG AwayFrom, AwayTo;  // the away time the open question is about

// hh:mm in local time.
static void FormatClock(LONG calendarTime, char* text, int size) {
    std::time_t when = calendarTime;
    std::tm local = {};
    localtime_r(&when, &local);
    std::snprintf(text, static_cast<size_t>(size), "%02d:%02d", local.tm_hour, local.tm_min);
}

// Escape keeps the time: only a button the user chose takes time back. Each copy
// names its own timer in the caption.
static BOOL CALLBACK AwayQuestionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    char from[CLOCK_TEXT_SIZE], to[CLOCK_TEXT_SIZE];
    char text[AWAY_TEXT_SIZE];

    switch (message) {
        case WM_INITDIALOG: {
            FormatClock(AwayFrom, from, sizeof from);
            FormatClock(AwayTo, to, sizeof to);
            // The away time is after its start as the clock wraps, also across its end.
            long minutes =
                (static_cast<long>(static_cast<uint32_t>(AwayTo) - static_cast<uint32_t>(AwayFrom)) + 30) / 60;
            std::snprintf(text, sizeof text, "You were away from %s to %s (%ld minute%s).", from, to, minutes,
                          minutes == 1 ? "" : "s");
            SetDlgItemText(dialog, IDD_AWAYTEXT, text);
            std::snprintf(text, sizeof text, "Stop at &%s", from);
            SetDlgItemText(dialog, IDD_STOPAT, text);
            SetWindowText(dialog, Timer.Title[0] ? Timer.Title : "Kobaltix");
            return TRUE;
        }

        case WM_COMMAND:
            switch (wParam) {
                case IDD_KEEP:
                case IDD_DISCARD:
                case IDD_STOPAT:
                    EndDialog(dialog, static_cast<int>(wParam));
                    break;
                case IDCANCEL:
                    EndDialog(dialog, IDD_KEEP);
                    break;
            }
            return TRUE;
    }
    return FALSE;
}

int RunAwayQuestion(HWND owner, LONG from, LONG to) {
    AwayFrom = from;
    AwayTo = to;
    int answer = RunDialog(owner, "AWAY", AwayQuestionProc);
    // Any result other than the two that take time back, a failed dialog included, counts as
    // keeping the time.
    return answer == IDD_DISCARD || answer == IDD_STOPAT ? answer : IDD_KEEP;
}
