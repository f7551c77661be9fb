// Files. A file opened with OF_CREATE is written to a temporary file beside it and
// renamed over the old one at _lclose, so a crash or a full disk never leaves a
// half-written file; the share modes take advisory locks that keep other copies of
// the program out while the file is open.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "kernel/descriptor.h"
#include "kernel/file.h"
#include "kernel/strings.h"
#include "win16/kernel.h"

namespace {

using win16::Descriptor;

struct OpenedFile {
    Descriptor fd;          // where reads and writes go
    Descriptor lock;        // the old file, held for its share lock while it is replaced
    std::string target;     // the file to replace at close
    std::string temporary;  // set for a replacing open
    bool failed = false;    // a write failed: later writes fail and close reports it
};

std::map<HFILE, std::unique_ptr<OpenedFile>>& Files() {
    static std::map<HFILE, std::unique_ptr<OpenedFile>> files;
    return files;
}
HFILE lastHandle = 0xFF;  // handles are never reused

std::string lastError;

HFILE Fail(int error, const char* reason = nullptr) {
    lastError = reason ? reason : std::strerror(error);
    errno = error;
    return HFILE_ERROR;
}

OpenedFile* Find(HFILE file) {
    const auto it = Files().find(file);
    return it == Files().end() ? nullptr : it->second.get();
}

std::string AbsolutePath(const std::string& path) {
    if (path.front() == '/') return path;
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

std::string Folder(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

int LockKind(UINT mode) {
    switch (mode & 0x70) {
        case OF_SHARE_EXCLUSIVE:
            return LOCK_EX;
        case OF_SHARE_DENY_WRITE:
        case OF_SHARE_DENY_READ:
            return LOCK_SH;
        default:
            return 0;
    }
}

// Returns 0, or the errno of a refusal; a lock held by another opener is EWOULDBLOCK.
int TakeLock(int fd, UINT mode) {
    const int kind = LockKind(mode);
    if (kind == 0) return 0;
    while (flock(fd, kind | LOCK_NB) != 0)
        if (errno != EINTR) return errno;
    return 0;
}

HFILE RefuseLock(int error) {
    return error == EWOULDBLOCK ? Fail(error, "The file is in use by another program") : Fail(error);
}

HFILE Register(std::unique_ptr<OpenedFile> file) {
    Files().emplace(++lastHandle, std::move(file));
    return lastHandle;
}

HFILE OpenInPlace(const std::string& path, int flags, UINT mode) {
    Descriptor fd(::open(path.c_str(), flags | O_CLOEXEC, 0666));
    if (!fd) return Fail(errno);
    struct stat st;
    if (fstat(fd.get(), &st) != 0) return Fail(errno);
    if (S_ISDIR(st.st_mode)) return Fail(EISDIR);
    if (const int error = TakeLock(fd.get(), mode)) return RefuseLock(error);
    auto file = std::make_unique<OpenedFile>();
    file->fd = std::move(fd);
    return Register(std::move(file));
}

mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

HFILE OpenReplacing(const std::string& path, UINT mode) {
    struct stat st;
    std::string target = path;
    mode_t permissions = NewFileMode();
    Descriptor lock;
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return Fail(EISDIR);
        // A device or a pipe cannot be replaced; it is written as it stands.
        if (!S_ISREG(st.st_mode)) return OpenInPlace(path, O_WRONLY | O_TRUNC, mode);
        // Replace the file a link points to, not the link.
        if (char* real = realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
        // Renaming would get round a file's own write protection.
        if (access(target.c_str(), W_OK) != 0) return Fail(errno);
        lock.reset(::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (!lock) lock.reset(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        if (!lock) return Fail(errno);
        if (const int error = TakeLock(lock.get(), mode)) return RefuseLock(error);
        permissions = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return Fail(errno);
    }

    const size_t slash = target.rfind('/');
    const std::string name = target.substr(slash + 1);
    std::string temporary = target.substr(0, slash + 1) + "." + name.substr(0, win16::FitText(name, 200)) + ".XXXXXX";
    Descriptor fd(mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd) return Fail(errno);
    if (fchmod(fd.get(), permissions) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Fail(error);
    }
    if (lock && (st.st_uid != geteuid() || st.st_gid != getegid())) {
        [[maybe_unused]] const int kept = fchown(fd.get(), st.st_uid, st.st_gid);  // best effort, as cp -p does
    }

    auto file = std::make_unique<OpenedFile>();
    file->fd = std::move(fd);
    file->lock = std::move(lock);
    file->target = std::move(target);
    file->temporary = std::move(temporary);
    return Register(std::move(file));
}

// Writes everything or reports the error; an append that fails is cut back, so no
// half line stays in the file.
bool WriteAll(OpenedFile& file, const char* data, size_t count) {
    const off_t start = lseek(file.fd.get(), 0, SEEK_CUR);
    struct stat st;
    const bool appending = start >= 0 && fstat(file.fd.get(), &st) == 0 && S_ISREG(st.st_mode) && start >= st.st_size;
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(file.fd.get(), data + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            if (appending && file.temporary.empty()) {
                [[maybe_unused]] const int cut = ftruncate(file.fd.get(), start);
                lseek(file.fd.get(), start, SEEK_SET);
            }
            Fail(error);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

HFILE FinishReplacing(OpenedFile& file) {
    const int fd = file.fd.release();
    int error = file.failed ? EIO : 0;
    if (!error && fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(file.temporary.c_str(), file.target.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(file.temporary.c_str());
        // A failed write already gave its reason.
        return file.failed ? HFILE_ERROR : Fail(error);
    }
    // The rename itself must reach the disk too.
    Descriptor folder(::open(Folder(file.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder) fsync(folder.get());
    return 0;
}

}  // namespace

HFILE OpenFile(LPCSTR path, LPOFSTRUCT of, UINT mode) {
    const std::string full = path && *path ? AbsolutePath(path) : std::string();
    if (of) {
        of->cBytes = static_cast<BYTE>(std::min<size_t>(sizeof(OFSTRUCT), 0xFF));  // as far as a byte counts
        of->fFixedDisk = 1;
        of->nErrCode = 0;
        win16::CopyText(full, of->szPathName, sizeof of->szPathName);
    }
    HFILE result;
    if (full.empty()) {
        result = Fail(ENOENT);
    } else if (mode & OF_EXIST) {
        struct stat st;
        if (::stat(full.c_str(), &st) != 0)
            result = Fail(errno);
        else if (S_ISDIR(st.st_mode))
            result = Fail(EISDIR);
        else
            result = ++lastHandle;  // the number it would have had; nothing stays open
    } else if (mode & OF_CREATE) {
        result = OpenReplacing(full, mode);
    } else {
        switch (mode & 3) {
            case OF_READ:
                result = OpenInPlace(full, O_RDONLY, mode);
                break;
            case OF_WRITE:
                result = OpenInPlace(full, O_WRONLY, mode);
                break;
            case OF_READWRITE:
                result = OpenInPlace(full, O_RDWR, mode);
                break;
            default:
                result = Fail(EINVAL);
                break;
        }
    }
    if (result == HFILE_ERROR && of) of->nErrCode = static_cast<WORD>(errno);
    return result;
}

UINT _lread(HFILE handle, LPVOID buffer, UINT count) {
    OpenedFile* file = Find(handle);
    if (!file || (!buffer && count)) return static_cast<UINT>(Fail(EBADF));
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(file->fd.get(), static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return static_cast<UINT>(Fail(errno));
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<UINT>(done);
}

UINT _lwrite(HFILE handle, const void* buffer, UINT count) {
    OpenedFile* file = Find(handle);
    if (!file || (!buffer && count)) return static_cast<UINT>(Fail(EBADF));
    if (file->failed) return static_cast<UINT>(HFILE_ERROR);
    if (!WriteAll(*file, static_cast<const char*>(buffer), count)) {
        file->failed = true;
        return static_cast<UINT>(HFILE_ERROR);
    }
    return count;
}

LONG _llseek(HFILE handle, LONG offset, int origin) {
    OpenedFile* file = Find(handle);
    if (!file) return Fail(EBADF);
    static constexpr int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < 0 || origin > 2) return Fail(EINVAL);
    const off_t position = lseek(file->fd.get(), offset, whence[origin]);
    if (position < 0) return Fail(errno);
    if (position > INT32_MAX) return Fail(EOVERFLOW);
    return static_cast<LONG>(position);
}

HFILE _lclose(HFILE handle) {
    const auto it = Files().find(handle);
    if (it == Files().end()) return Fail(EBADF);
    const std::unique_ptr<OpenedFile> file = std::move(it->second);
    Files().erase(it);
    if (!file->temporary.empty()) return FinishReplacing(*file);
    if (::close(file->fd.release()) != 0) return Fail(errno);
    return file->failed ? HFILE_ERROR : 0;
}

LPCSTR GetFileErrorText(void) { return lastError.c_str(); }

namespace win16 {

HFILE FileFailure(int error, const char* reason) { return Fail(error, reason); }

HFILE TakeShareLock(int fd, UINT mode) {
    const int error = TakeLock(fd, mode);
    return error ? RefuseLock(error) : 0;
}

}  // namespace win16
