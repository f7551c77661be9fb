// Trusted log paths. A timer file may come from anyone, and its log path could name
// any file of the user's; the timer writes a log only where this user chose or
// confirmed it, and deletes it at File, Reset only where this user confirmed that this
// timer file may. The list is kept per user: a trusted full path a line, and a
// confirmed deletion as "deletes", the timer file's full path and the log's, TAB between.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/timer_file.h"
#include "core/timer_record.h"
#include "log/log.h"

#define TRUST_FILE "trusted-logs"
#define SESSION_TRUSTED 8
#define DELETES_WORD "deletes\t"
#define LIST_LINE_SIZE (sizeof DELETES_WORD + 2 * FULL_PATH_SIZE)

BOOL LogDeletionConfirmed;

// Trusted in this run, also when the list could not be written: list lines, a path or
// a deletion each.
static char SessionTrusted[SESSION_TRUSTED][LIST_LINE_SIZE];
static int NextSessionTrusted;

// The list as it is now, with room bytes free after it, in memory the caller frees;
// *count is its length. A missing or unreadable list is empty; NULL where there is no
// memory.
static char* ReadTrustList(LPCSTR name, UINT room, UINT* count) {
    *count = 0;
    char* text = static_cast<char*>(std::malloc(room + 1));
    HBOUNDFILE file = BindFile(name);
    // A read that fills the buffer may have missed more: the list can grow meanwhile.
    for (UINT size = 0; text && file;) {
        LONG length = ReadBoundFile(file, text, size, count, OF_READ);
        if (length == HFILE_ERROR) *count = 0;
        if (length == HFILE_ERROR || *count < size) break;
        size = (static_cast<UINT>(length) > size ? static_cast<UINT>(length) : 2 * size) + 1;
        char* larger = static_cast<char*>(std::realloc(text, size + room));
        if (!larger) std::free(text);
        text = larger;
    }
    if (file) UnbindFile(file);
    return text;
}

// A missing or damaged list holds nothing that could match.
static BOOL ListedInTrustFile(const char* entry) {
    char name[FULL_PATH_SIZE];
    UINT count;
    if (!GetPrivateProfilePath(TRUST_FILE, name, sizeof name)) return FALSE;
    char* text = ReadTrustList(name, 0, &count);
    size_t length = std::strlen(entry);
    BOOL found = FALSE;
    for (const char* line = text; !found && line && line < text + count;) {
        const char* end = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(text + count - line)));
        if (!end) end = text + count;
        found = static_cast<size_t>(end - line) == length && std::memcmp(line, entry, length) == 0;
        line = end + 1;
    }
    std::free(text);
    return found;
}

static BOOL IsTrustedEntry(const char* entry) {
    for (int i = 0; i < SESSION_TRUSTED; i++)
        if (std::strcmp(SessionTrusted[i], entry) == 0) return TRUE;
    return ListedInTrustFile(entry);
}

// The list as it stands, with the entry added at its end. What cannot be read of the
// list is left out.
static void AddToTrustFile(const char* entry) {
    char name[FULL_PATH_SIZE];
    UINT count;
    UINT length = static_cast<UINT>(std::strlen(entry));
    if (!GetPrivateProfilePath(TRUST_FILE, name, sizeof name)) return;
    char* text = ReadTrustList(name, length + 2, &count);
    if (!text) return;
    if (count > 0 && text[count - 1] != '\n') text[count++] = '\n';
    std::memcpy(text + count, entry, length);
    count += length;
    text[count++] = '\n';
    WritePrivateFile(name, text, count);
    std::free(text);
}

// An entry with a line break would add one of its own to the list, and a TAB in a
// deletion's paths would move its border: such an entry holds for this run only.
static void TrustEntry(const char* entry, BOOL listable) {
    if (IsTrustedEntry(entry)) return;
    std::snprintf(SessionTrusted[NextSessionTrusted], LIST_LINE_SIZE, "%s", entry);
    NextSessionTrusted = (NextSessionTrusted + 1) % SESSION_TRUSTED;
    if (listable && !std::strchr(entry, '\n')) AddToTrustFile(entry);
}

// Only a full path, in the form GetFullFilePath gives, is looked up as it stands.
BOOL IsTrustedFullPath(LPCSTR full) { return full[0] == '/' && IsTrustedEntry(full); }

BOOL IsTrustedLogPath(LPCSTR path) {
    char full[FULL_PATH_SIZE];
    return GetFullFilePath(path, full, sizeof full) && IsTrustedFullPath(full);
}

static void TrustFullPath(LPCSTR full) {
    if (full[0] == '/') TrustEntry(full, TRUE);
}

// A path that is a link now is trusted with the file it leads to.
void TrustLogPath(LPCSTR path) {
    char full[FULL_PATH_SIZE];
    char target[FULL_PATH_SIZE];
    if (!path[0] || !GetFullFilePath(path, full, sizeof full)) return;
    TrustFullPath(full);
    if (GetFileLinkTarget(path, target, sizeof target)) TrustFullPath(target);
}

// The deletion's entry for this timer file (none while untitled) and a log's full path.
static BOOL DeletionEntry(LPCSTR logFull, char* entry, BOOL* listable) {
    char timer[FULL_PATH_SIZE] = "";
    if (CurrentPath[0] && !GetFullFilePath(CurrentPath, timer, sizeof timer)) return FALSE;
    *listable = timer[0] && !std::strchr(timer, '\t') && !std::strchr(logFull, '\t');
    return std::snprintf(entry, LIST_LINE_SIZE, DELETES_WORD "%s\t%s", timer, logFull) < static_cast<int>(LIST_LINE_SIZE);
}

static BOOL IsDeletionConfirmed(LPCSTR logFull) {
    static char entry[LIST_LINE_SIZE];
    BOOL listable;
    return DeletionEntry(logFull, entry, &listable) && IsTrustedEntry(entry);
}

static void ConfirmDeletionOf(LPCSTR logFull) {
    static char entry[LIST_LINE_SIZE];
    BOOL listable;
    if (DeletionEntry(logFull, entry, &listable)) TrustEntry(entry, listable);
    LogDeletionConfirmed = TRUE;
}

// The Logging dialog's OK with the box checked: the user set it for this timer.
void ConfirmLogDeletion(void) {
    char full[FULL_PATH_SIZE];
    if (GetFullFilePath(Timer.LogFileName, full, sizeof full)) ConfirmDeletionOf(full);
}

// Asked before anything is written, naming what would be written: the full path as it
// resolves now, and where a link there leads. Yes trusts exactly what was shown; No, the
// default, turns logging off in the record.
void ConfirmLogPath(HWND hwnd) {
    static char full[FULL_PATH_SIZE];
    static char target[FULL_PATH_SIZE];
    static char shown[SHOWN_PATH_SIZE];
    static char shownTarget[SHOWN_PATH_SIZE];
    static char question[2 * SHOWN_PATH_SIZE + 160];

    NotALogReported = FALSE;
    LogDeletionConfirmed = FALSE;
    if (Timer.LoggingOn == 0 && Timer.ResetLogOnReset == 0) return;
    if (!Timer.LogFileName[0]) return;
    BOOL resolved = GetFullFilePath(Timer.LogFileName, full, sizeof full);
    BOOL link = resolved && GetFileLinkTarget(Timer.LogFileName, target, sizeof target);
    if (resolved && IsTrustedFullPath(full) && (!link || IsTrustedFullPath(target)) &&
        (!Timer.ResetLogOnReset || IsDeletionConfirmed(full))) {
        LogDeletionConfirmed = Timer.ResetLogOnReset != 0;
        return;
    }
    ShowablePath(resolved ? full : Timer.LogFileName, shown, sizeof shown);
    shownTarget[0] = '\0';
    if (link) {
        std::strcpy(shownTarget, "\n(a link to ");
        ShowablePath(target, shownTarget + std::strlen(shownTarget), sizeof shownTarget - 16);
        std::strcat(shownTarget, ")");
    }
    std::snprintf(question, sizeof question, "This timer appends its activity log to\n%s%s\n%s\nLog to this file?", shown,
                  shownTarget, Timer.ResetLogOnReset ? "and deletes it at File, Reset.\n" : "");
    if (MessageBox(hwnd, question, "Warning", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TASKMODAL) == IDYES) {
        // A folder that does not resolve holds nothing to trust: its lines cannot be written.
        if (!resolved) return;
        TrustFullPath(full);
        if (link) TrustFullPath(target);
        if (Timer.ResetLogOnReset) ConfirmDeletionOf(full);
    } else {
        Timer.LoggingOn = 0;
        Timer.ResetLogOnReset = 0;
    }
}
