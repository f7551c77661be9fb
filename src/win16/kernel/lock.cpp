// This user's locks: a folder only the user can reach, a lock file per locked file.
#include "kernel/lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace win16 {
namespace {

// Where the locks may live, in order: the user's runtime folder, else a folder under
// the user's own home. Never a shared name such as /tmp's, which another user could
// take first. The runtime folder is the session's to make; the cache folder may not be
// there yet.
struct LockFolder {
    std::string path;
    bool makeParent;
    bool operator==(const LockFolder&) const = default;
};

std::vector<LockFolder> FolderPaths() {
    std::vector<LockFolder> paths;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') paths.push_back({std::string(runtime) + "/kobaltix", false});
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/') {
        paths.push_back({std::string(cache) + "/kobaltix", true});
    } else {
        const char* home = std::getenv("HOME");
        const passwd* user = home && home[0] == '/' ? nullptr : getpwuid(geteuid());
        if (user && user->pw_dir && user->pw_dir[0] == '/') home = user->pw_dir;
        if (home && home[0] == '/') paths.push_back({std::string(home) + "/.cache/kobaltix", true});
    }
    return paths;
}

// The folder, made if need be; -1 unless it is a folder of this user that nobody else
// may enter.
int OpenFolder(const LockFolder& folder) {
    const std::string& path = folder.path;
    if (folder.makeParent && ::mkdir(path.substr(0, path.rfind('/')).c_str(), 0700) != 0 && errno != EEXIST) return -1;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return -1;
    const int opened = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (opened < 0) return -1;
    struct stat st;
    if (fstat(opened, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        ::close(opened);
        return -1;
    }
    return opened;
}

// The first folder that can be used; -1 with errno ENOLCK where none can. Then the
// program goes on without locks, and says so once.
int Folder() {
    // Never destroyed: locks still held at exit are released after other statics go.
    struct Held {
        std::vector<LockFolder> paths;
        int fd = -1;
        bool told = false;
    };
    static Held& held = *new Held;
    const std::vector<LockFolder> paths = FolderPaths();
    if (held.fd >= 0 && paths == held.paths) return held.fd;
    if (held.fd >= 0) ::close(held.fd);
    held.fd = -1;
    for (const LockFolder& folder : paths) {
        held.fd = OpenFolder(folder);
        if (held.fd >= 0) {
            held.paths = paths;
            return held.fd;
        }
    }
    if (!held.told) {
        std::string tried;
        for (const LockFolder& folder : paths) tried += (tried.empty() ? "" : ", ") + folder.path;
        std::fprintf(stderr,
                     "%s: no private folder for locks (%s): timer files are saved without them, and another copy "
                     "may open a timer file already open\n",
                     program_invocation_short_name, tried.empty() ? "no home folder" : tried.c_str());
        held.told = true;
    }
    errno = ENOLCK;
    return -1;
}

std::string LockName(FileKey key, const char* suffix) {
    char name[80];
    std::snprintf(name, sizeof name, "%llx-%llx-%llx%s", static_cast<unsigned long long>(key.device),
                  static_cast<unsigned long long>(key.inode), static_cast<unsigned long long>(key.birth), suffix);
    return name;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

FileKey KeyOf(const struct stat& st) { return FileKey{st.st_dev, st.st_ino, 0}; }

bool KeyOfFile(int fd, const char* path, FileKey* key) {
    struct statx st;
    const int flags = fd >= 0 ? AT_EMPTY_PATH : 0;
    if (statx(fd >= 0 ? fd : AT_FDCWD, fd >= 0 ? "" : path, flags, STATX_TYPE | STATX_INO | STATX_BTIME, &st) != 0)
        return false;
    if (!S_ISREG(st.stx_mode)) return false;
    key->device = makedev(st.stx_dev_major, st.stx_dev_minor);
    key->inode = st.stx_ino;
    key->birth = (st.stx_mask & STATX_BTIME)
                     ? static_cast<int64_t>(st.stx_btime.tv_sec) * 1000000000 + st.stx_btime.tv_nsec
                     : 0;
    return true;
}

UserLock::UserLock(UserLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), name_(std::move(other.name_)) {}

UserLock& UserLock::operator=(UserLock&& other) noexcept {
    if (this != &other) {
        Reset();
        fd_ = std::exchange(other.fd_, -1);
        name_ = std::move(other.name_);
    }
    return *this;
}

bool UserLock::Take(FileKey key, const char* suffix, int kind) {
    Reset();
    const int folder = Folder();
    if (folder < 0) return false;
    const std::string name = LockName(key, suffix);
    for (;;) {
        const int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            errno = ENOLCK;  // no lock to be had here, which no other copy holds either
            return false;
        }
        int taken;
        while ((taken = flock(fd, kind | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (taken != 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
        // The last holder may have removed the file between the open and the lock.
        struct stat held, named;
        if (fstat(fd, &held) == 0 && fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(held, named)) {
            fd_ = fd;
            name_ = name;
            return true;
        }
        ::close(fd);
    }
}

// The file goes only with the last holder, which alone can take it exclusively.
void UserLock::Reset() {
    if (fd_ < 0) return;
    const int folder = Folder();
    if (folder >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0) ::unlinkat(folder, name_.c_str(), 0);
    ::close(fd_);
    fd_ = -1;
    name_.clear();
}

std::string ReadLockText(FileKey key, const char* suffix) {
    const int folder = Folder();
    if (folder < 0) return {};
    const int fd = ::openat(folder, LockName(key, suffix).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    char text[32];
    const ssize_t n = ::read(fd, text, sizeof text);
    ::close(fd);
    return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
}

}  // namespace win16
