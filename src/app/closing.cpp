// The window's end: the close request, the end of the session and destruction.
#include <cstdio>

#include "app/app.h"
#include "core/timer_file.h"
#include "dde/binding.h"
#include "res/kbx.h"

int AskSaveUntitled(HWND hwnd) {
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
static BOOL CloseAfterFailedSave(HWND hwnd) {
    char text[PATH_SIZE + 200];
    FormatSaveFailure(text, sizeof text, "\n\nClose anyway?");
    return MessageBox(hwnd, text, "VOR.EXE", MB_YESNO | MB_ICONEXCLAMATION | MB_TASKMODAL) == IDYES;
}

// An untitled timer that was changed asks first. TRUE when the window may go.
static BOOL SaveUntitledBeforeEnd(HWND hwnd) {
    switch (AskSaveUntitled(hwnd)) {
        case IDYES:
            // A cancelled Save As lets the timer go unsaved; a failed save asks.
            if (SendMessage(hwnd, WM_COMMAND, IDM_SAVEAS, 0) == SAVE_FAILED) return CloseAfterFailedSave(hwnd);
            return TRUE;
        case IDNO:
            return TRUE;
        default:
            return FALSE;
    }
}

// Saves a named timer; TRUE when the window may go: saved, or the user lets it go. One
// that would not replace a file that is not a timer file is untitled now, and asks so.
static BOOL SaveBeforeEnd(HWND hwnd) {
    if (!SaveTimerFile(hwnd)) return CloseAfterFailedSave(hwnd);
    return CurrentPath[0] || !Modified || SaveUntitledBeforeEnd(hwnd);
}

void OnClose(HWND hwnd) {
    BOOL mayClose;
    if (CurrentPath[0])
        mayClose = SaveBeforeEnd(hwnd);
    else if (!Modified)
        mayClose = TRUE;
    else
        mayClose = SaveUntitledBeforeEnd(hwnd);
    if (mayClose) DestroyWindow(hwnd);
}

// The window stays; a timer that runs keeps running in its saved file.
LRESULT OnQueryEndSession(HWND hwnd) {
    if (CurrentPath[0]) return SaveBeforeEnd(hwnd);
    if (!Modified) return TRUE;
    return SaveUntitledBeforeEnd(hwnd);
}

void OnDestroy(HWND hwnd) {
    DeleteFonts();
    DeleteTrayIcon(hwnd);
    ShutdownDde();
    if (HelpUsed) WinHelp(hwnd, "KBX.HLP", HELP_QUIT, 0);
    PostQuitMessage(0);
}
