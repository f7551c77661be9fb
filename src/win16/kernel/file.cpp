// Files named and tested, the reason of the last failure of a file operation, and the
// share locks: locks of this user's (kernel/lock.h) that keep other copies of the
// program out while one reads or writes a file.
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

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

// The folder's name as written, without empty and "." steps; ".." stays, since only the
// folders can say what it leads to.
std::string TidiedPath(const std::string& full) {
    std::string tidied;
    size_t start = 0;
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos) end = full.size();
        const std::string step = full.substr(start, end - start);
        if (!step.empty() && step != ".") tidied += "/" + step;
        start = end + 1;
    }
    return tidied.empty() ? "/" : tidied;
}

bool HasParentStep(const std::string& path) { return ("/" + path + "/").find("/../") != std::string::npos; }

// The full name as the shell means it. A relative name, or one with "..", has its
// folder part resolved on the real folders (links followed, ".." taken where the folders
// lead) and its last name as written, since the file may not be there yet and may
// itself be a link; a folder that cannot be resolved keeps its steps, so the name
// reaches no file the shell would not. A full name without ".." is the user's as it is.
std::string ResolvedPath(const std::string& path) {
    const std::string full = AbsolutePath(path);
    if (path.front() == '/' && !HasParentStep(path)) return TidiedPath(full);
    const size_t slash = full.rfind('/');
    // The root is kept as one character: GCC 12 at -O3 takes an assignment of "/" here
    // for an overlapping copy (-Wrestrict, a false positive).
    std::string folder = slash == 0 ? std::string(1, '/') : full.substr(0, slash);
    std::string name = full.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        folder = full;  // a folder itself
        name.clear();
    }
    std::string resolved;
    if (char* real = realpath(folder.c_str(), nullptr)) {
        resolved = real;
        std::free(real);
    } else {
        resolved = TidiedPath(folder);
    }
    if (name.empty()) return resolved;
    return (resolved == "/" ? "" : resolved) + "/" + name;
}

}  // namespace

HFILE OpenFile(LPCSTR path, LPOFSTRUCT of, UINT mode) {
    std::string full = path && *path ? AbsolutePath(path) : std::string();
    if ((mode & OF_PARSE) && !full.empty()) full = ResolvedPath(path);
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
    // Without a lock folder the share mode gives way: a save is never stopped by it.
    if (lock->Take(KeyOf(st), ".open", LOCK_EX) || errno == ENOLCK) return 0;
    return errno == EWOULDBLOCK ? Fail(errno, "The file is in use by another program") : Fail(errno);
}

}  // namespace win16
