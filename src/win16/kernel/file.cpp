// Files named and tested, the reason of the last failure of a file operation, and the
// share locks: locks of this user's (kernel/lock.h) that keep other copies of the
// program out while one reads or writes a file.
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/file.h"
#include "kernel/lock.h"
#include "kernel/strings.h"
#include "win16/kernel.h"

namespace {

std::string lastError;

HFILE Fail(int error, const char* reason = nullptr) {
    lastError = reason ? reason : std::strerror(error);
    errno = error;
    return HFILE_ERROR;
}

std::string AbsolutePath(const std::string& path) {
    if (path.front() == '/') return path;
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

// The full name as written, without "." and ".." steps; links are not followed.
std::string ParsedPath(const std::string& full) {
    std::vector<std::string> steps;
    size_t start = 0;
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos) end = full.size();
        const std::string step = full.substr(start, end - start);
        if (step == "..") {
            if (!steps.empty()) steps.pop_back();
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        start = end + 1;
    }
    std::string parsed;
    for (const std::string& step : steps) parsed += "/" + step;
    return parsed.empty() ? "/" : parsed;
}

}  // namespace

HFILE OpenFile(LPCSTR path, LPOFSTRUCT of, UINT mode) {
    std::string full = path && *path ? AbsolutePath(path) : std::string();
    if ((mode & OF_PARSE) && !full.empty()) full = ParsedPath(full);
    if (of) {
        of->cBytes = static_cast<BYTE>(std::min<size_t>(sizeof(OFSTRUCT), 0xFF));  // as far as a byte counts
        of->fFixedDisk = 1;
        of->nErrCode = 0;
        of->lastWritten = 0;
        win16::CopyText(full, of->szPathName, sizeof of->szPathName);
    }
    HFILE result = 0;
    struct stat st;
    if (full.empty())
        result = Fail(ENOENT);
    else if (mode & OF_PARSE)
        result = 0;
    else if (!(mode & OF_EXIST))
        result = Fail(EINVAL);
    else if (::stat(full.c_str(), &st) != 0)
        result = Fail(errno);
    else if (S_ISDIR(st.st_mode))
        result = Fail(EISDIR);
    if (result == HFILE_ERROR && of) of->nErrCode = static_cast<WORD>(errno);
    if (result == 0 && (mode & OF_EXIST) && of) of->lastWritten = static_cast<LONG>(st.st_mtime);
    return result;
}

LPCSTR GetFileErrorText(void) { return lastError.c_str(); }

namespace win16 {

HFILE FileFailure(int error, const char* reason) { return Fail(error, reason); }

HFILE TakeShareLock(int fd, UINT mode, UserLock* lock) {
    if (!(mode & OF_SHARE_EXCLUSIVE)) return 0;
    struct stat st;
    if (fstat(fd, &st) != 0) return Fail(errno);
    if (lock->Take(KeyOf(st), ".open", LOCK_EX)) return 0;
    return errno == EWOULDBLOCK ? Fail(errno, "The file is in use by another program") : Fail(errno);
}

}  // namespace win16
