// One copy per timer file: the timer claims its file, and a copy that finds the file
// claimed hands over to the copy that has it open.
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "core/timer_file.h"

HCLAIM TimerFileClaim;
static UINT BringForwardMessage;
static HHOOK MessageFilter;

// A dialog or message box that is open takes the message in its own loop.
static LRESULT CALLBACK BringForwardFilter(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0 && IsBringForward(reinterpret_cast<const MSG*>(lParam))) {
        BringWindowToTop(MainWindow);
        return TRUE;
    }
    return CallNextHookEx(MessageFilter, code, wParam, lParam);
}

void RegisterBringForwardMessage(void) {
    BringForwardMessage = RegisterWindowMessage("KobaltixBringForward");
    if (!MessageFilter) MessageFilter = SetWindowsHookEx(WH_MSGFILTER, BringForwardFilter, NULL, GetCurrentTask());
}

// The copy that holds the file has it; none else may open it.
HCLAIM ClaimForTimer(LPCSTR path, BOOL* elsewhere) {
    HTASK holder;
    HCLAIM claim = ClaimFile(path, &holder);
    *elsewhere = !claim && holder;
    return claim;
}

void KeepClaim(HCLAIM claim) {
    if (claim == TimerFileClaim) return;
    if (TimerFileClaim) ReleaseFileClaim(TimerFileClaim);
    TimerFileClaim = claim;
}

void DropClaim(HCLAIM claim) {
    if (claim && claim != TimerFileClaim) ReleaseFileClaim(claim);
}

// A file the first save created is claimed once it is there.
void ClaimSavedFile(void) {
    HTASK holder;
    if (!TimerFileClaim && CurrentPath[0]) TimerFileClaim = ClaimFile(CurrentPath, &holder);
}

void ReportOpenElsewhere(HWND hwnd, LPCSTR path) {
    char text[PATH_SIZE + 60];
    std::snprintf(text, sizeof text, "%s is open in another Kobaltix window.", path);
    MessageBox(hwnd, text, "VOR.EXE", MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}

// Start-up: TRUE when another copy has the file open; it is asked to come forward, and
// where it cannot be reached the user is told.
BOOL HandOverToOtherCopy(LPCSTR path) {
    HTASK holder;
    HCLAIM claim = ClaimFile(path, &holder);
    if (!claim && holder) {
        if (!PostAppMessage(holder, BringForwardMessage, 0, 0)) ReportOpenElsewhere(NULL, path);
        return TRUE;
    }
    KeepClaim(claim);
    return FALSE;
}

// The full name, so that two folders' job.kbx are two topics. FALSE when it is too long.
BOOL MakeFullPath(LPSTR path) {
    OFSTRUCT of;
    OpenFile(path, &of, OF_PARSE);
    if (std::strlen(of.szPathName) >= PATH_SIZE) return FALSE;
    std::strcpy(path, of.szPathName);
    return TRUE;
}

BOOL IsBringForward(const MSG* msg) { return !msg->hwnd && BringForwardMessage && msg->message == BringForwardMessage; }
