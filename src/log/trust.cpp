// Trusted log paths. A timer file may come from anyone, and its log path could name
// any file of the user's; the timer writes or deletes a log only where this user chose
// or confirmed it. The paths are remembered per user, one full path a line.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/timer_record.h"
#include "log/log.h"

#define TRUSTED_PATH_SIZE 4096
#define SESSION_TRUSTED 8

// Trusted in this run, also when the list could not be written.
static char SessionTrusted[SESSION_TRUSTED][TRUSTED_PATH_SIZE];
static int NextSessionTrusted;

static BOOL GetTrustFileName(char* name, int size) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    int length;
    if (config && config[0] == '/')
        length = std::snprintf(name, static_cast<size_t>(size), "%s/kobaltix/trusted-logs", config);
    else if (home && home[0] == '/')
        length = std::snprintf(name, static_cast<size_t>(size), "%s/.config/kobaltix/trusted-logs", home);
    else
        return FALSE;
    return length < size;
}

// A missing or damaged list holds nothing that could match.
static BOOL ListedInTrustFile(const char* full) {
    char name[TRUSTED_PATH_SIZE];
    char line[TRUSTED_PATH_SIZE + 2];
    if (!GetTrustFileName(name, sizeof name)) return FALSE;
    std::FILE* file = std::fopen(name, "r");
    if (!file) return FALSE;
    BOOL found = FALSE;
    while (!found && std::fgets(line, sizeof line, file)) {
        line[std::strcspn(line, "\n")] = '\0';
        found = std::strcmp(line, full) == 0;
    }
    std::fclose(file);
    return found;
}

BOOL IsTrustedLogPath(LPCSTR path) {
    char full[TRUSTED_PATH_SIZE];
    if (!GetFullFilePath(path, full, sizeof full)) return FALSE;
    for (int i = 0; i < SESSION_TRUSTED; i++)
        if (std::strcmp(SessionTrusted[i], full) == 0) return TRUE;
    return ListedInTrustFile(full);
}

// The list as it stands, with the path added at its end. What cannot be read of the
// list is left out.
static void AddToTrustFile(const char* full) {
    char name[TRUSTED_PATH_SIZE];
    if (!GetTrustFileName(name, sizeof name)) return;
    size_t length = std::strlen(full);
    size_t count = 0, size = length + 2;
    char* text = static_cast<char*>(std::malloc(size));
    std::FILE* file = std::fopen(name, "r");
    while (text && file) {
        if (count + length + 2 >= size) {
            char* larger = static_cast<char*>(std::realloc(text, size * 2));
            if (!larger) break;
            text = larger;
            size *= 2;
        }
        size_t n = std::fread(text + count, 1, size - count - length - 2, file);
        if (n == 0) break;
        count += n;
    }
    if (file) std::fclose(file);
    if (!text) return;
    if (count > 0 && text[count - 1] != '\n') text[count++] = '\n';
    std::memcpy(text + count, full, length);
    count += length;
    text[count++] = '\n';
    WritePrivateFile(name, text, static_cast<UINT>(count));
    std::free(text);
}

static void TrustFullPath(LPCSTR path) {
    char full[TRUSTED_PATH_SIZE];
    if (!GetFullFilePath(path, full, sizeof full)) return;
    std::strcpy(SessionTrusted[NextSessionTrusted], full);
    NextSessionTrusted = (NextSessionTrusted + 1) % SESSION_TRUSTED;
    // A line break would add a path of its own to the list: such a path is trusted for
    // this run only.
    if (!std::strchr(full, '\n') && !ListedInTrustFile(full)) AddToTrustFile(full);
}

// A path that is a link now is trusted with the file it leads to.
void TrustLogPath(LPCSTR path) {
    char target[TRUSTED_PATH_SIZE];
    if (!path[0]) return;
    TrustFullPath(path);
    if (GetFileLinkTarget(path, target, sizeof target)) TrustFullPath(target);
}

static BOOL IsConfirmedLogPath(LPCSTR path) {
    char target[TRUSTED_PATH_SIZE];
    if (!IsTrustedLogPath(path)) return FALSE;
    return !GetFileLinkTarget(path, target, sizeof target) || IsTrustedLogPath(target);
}

// Asked before anything is written: No, the default, turns logging off in the record.
void ConfirmLogPath(HWND hwnd) {
    char target[TRUSTED_PATH_SIZE];
    char link[TRUSTED_PATH_SIZE + 20] = "";
    char question[sizeof Timer.LogFileName + sizeof link + 160];

    if (Timer.LoggingOn == 0 && Timer.ResetLogOnReset == 0) return;
    if (!Timer.LogFileName[0] || IsConfirmedLogPath(Timer.LogFileName)) return;
    if (GetFileLinkTarget(Timer.LogFileName, target, sizeof target))
        std::snprintf(link, sizeof link, "\n(a link to %s)", target);
    std::snprintf(question, sizeof question, "This timer appends its activity log to\n%s%s\n%s\nLog to this file?",
                  Timer.LogFileName, link, Timer.ResetLogOnReset ? "and deletes it at File, Reset.\n" : "");
    if (MessageBox(hwnd, question, "Warning", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TASKMODAL) == IDYES) {
        TrustLogPath(Timer.LogFileName);
    } else {
        Timer.LoggingOn = 0;
        Timer.ResetLogOnReset = 0;
    }
}
