// The window's end: the close request, the end of the session and destruction.
#include <cstdio>

#include "app/app.h"
#include "core/timer_file.h"
#include "dde/binding.h"
#include "res/kbx.h"

#define CLOSE_ANYWAY "\n\nClose anyway?"

static int AskSaveUntitled(HWND hwnd) {
    return MessageBox(hwnd, "Save untitled timer?", "VOR.EXE", MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_TASKMODAL);
}

static void FormatSaveFailure(char* text, int size, LPCSTR question) {
    std::snprintf(text, static_cast<size_t>(size), "%s could not be saved.\n%s%s", CurrentPath, GetFileErrorText(),
                  question);
}

void ReportSaveFailure(HWND hwnd) {
    char text[PATH_SIZE + 200];
    FormatSaveFailure(text, sizeof text, "");
    MessageBox(hwnd, text, "VOR.EXE", MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}

// The file on disk still holds its last save; the user decides whether to lose the rest.
static BOOL GoOnAfterFailedSave(HWND hwnd, LPCSTR question) {
    char text[PATH_SIZE + 200];
    FormatSaveFailure(text, sizeof text, question);
    return MessageBox(hwnd, text, "VOR.EXE", MB_YESNO | MB_ICONEXCLAMATION | MB_TASKMODAL) == IDYES;
}

// An untitled timer that was changed asks first. A cancelled Save As keeps the window
// open at its close; File Open and the end of the session go on, as after No.
static BOOL SaveUntitled(HWND hwnd, LPCSTR question, BOOL cancelGoesOn) {
    switch (AskSaveUntitled(hwnd)) {
        case IDYES:
            switch (SendMessage(hwnd, WM_COMMAND, IDM_SAVEAS, 0)) {
                case SAVE_FAILED:
                    return GoOnAfterFailedSave(hwnd, question);
                case SAVE_CANCELLED:
                    return cancelGoesOn;
                default:
                    return TRUE;
            }
        case IDNO:
            return TRUE;
        default:
            return FALSE;
    }
}

// A named timer that would not replace a file that is not a timer file is untitled
// after its save, and goes on as one.
BOOL SaveBeforeLeaving(HWND hwnd, LPCSTR question, BOOL cancelGoesOn) {
    if (CurrentPath[0] && !SaveTimer(hwnd)) return GoOnAfterFailedSave(hwnd, question);
    if (CurrentPath[0] || !Modified) return TRUE;
    return SaveUntitled(hwnd, question, cancelGoesOn);
}

void OnClose(HWND hwnd) {
    if (SaveBeforeLeaving(hwnd, CLOSE_ANYWAY, FALSE)) DestroyWindow(hwnd);
}

// The window stays; a timer that runs keeps running in its saved file.
LRESULT OnQueryEndSession(HWND hwnd) { return SaveBeforeLeaving(hwnd, CLOSE_ANYWAY, TRUE); }

void OnDestroy(HWND hwnd) {
    KeepClaim(NULL);  // another copy may take the file now
    DeleteFonts();
    DeleteTrayIcon(hwnd);
    ShutdownDde();
    if (HelpUsed) WinHelp(hwnd, "KBX.HLP", HELP_QUIT, 0);
    PostQuitMessage(0);
}
