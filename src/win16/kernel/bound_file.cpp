// Files bound to their folder and identity, for files that a program reads and later
// writes back whole. Every open goes by name relative to the folder held open, without
// following a link, and is checked against the identity noted at binding.
//
// A write replaces the file (a temporary file beside it, fsync, rename) only where the
// rename keeps what the file is: the folder is writable, the file has one link and
// belongs to the writer, and the new file can take its group, its ACL and every other
// extended attribute. Elsewhere the bytes go in place: one write at offset 0, fsync,
// then the file is cut to their length. The temporary file of a replacement is open to
// nobody else until it has the old file's access: until then a private timer's record
// lies in a file others could open.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "kernel/descriptor.h"
#include "kernel/file.h"
#include "kernel/strings.h"
#include "win16/kernel.h"

using win16::Descriptor;
using win16::FileFailure;

struct Win16BoundFile {
    Descriptor folder;  // O_PATH: good for names in it whatever its permissions
    std::string name;
    bool exists = false;  // a file had the name when bound, or since it was written
    Descriptor held;      // that file, so that its inode number passes to no other file
    dev_t device = 0;
    ino_t inode = 0;
};

namespace {

constexpr int kNoFollow = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

bool IsBoundFile(const Win16BoundFile& file, const struct stat& st) {
    return st.st_dev == file.device && st.st_ino == file.inode;
}

// Binds the file that has the name now; given seen, only when it is that file. Held
// open, its inode number cannot pass to a file put in its place.
bool Hold(Win16BoundFile& file, const struct stat* seen) {
    Descriptor held(openat(file.folder.get(), file.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!held || fstat(held.get(), &st) != 0) return false;
    if (seen && (st.st_dev != seen->st_dev || st.st_ino != seen->st_ino)) return false;
    file.exists = true;
    file.held = std::move(held);
    file.device = st.st_dev;
    file.inode = st.st_ino;
    return true;
}

BOOL Refuse(int error, const char* reason = nullptr) {
    FileFailure(error, reason);
    return FALSE;
}

// Why a name is no longer the bound file, for the user.
BOOL RefuseChanged(mode_t mode) {
    if (S_ISLNK(mode)) return Refuse(ELOOP, "The file has been replaced by a symbolic link");
    return Refuse(EEXIST, "The file has been replaced by another one since it was opened");
}

// What the name is now: the bound file, or the reason it is not (recorded).
bool StillBound(const Win16BoundFile& file, int fd) {
    struct stat st;
    if (fd >= 0 ? fstat(fd, &st) != 0 : fstatat(file.folder.get(), file.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Refuse(errno);
    return IsBoundFile(file, st) || RefuseChanged(st.st_mode);
}

// The temporary files of a write: hidden, beside the file, marked as ours.
std::string TemporaryPrefix(const Win16BoundFile& file) {
    const std::string head = file.name.substr(0, win16::FitText(file.name, 200));
    return "." + head + ".kbx-";
}
constexpr size_t kRandomLength = 6;

// A replacement starts with no access for others; a new file with what any new file of
// the user's gets (umask, the folder's default ACL), since that is what it will have.
Descriptor CreateTemporary(const Win16BoundFile& file, std::string& name, mode_t mode) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; attempt++) {
        unsigned char random[kRandomLength];
        if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) break;
        name = TemporaryPrefix(file);
        for (unsigned char byte : random) name += letters[byte % (sizeof letters - 1)];
        Descriptor fd(openat(file.folder.get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | kNoFollow, mode));
        if (fd || errno != EEXIST) return fd;
    }
    return Descriptor();
}

// A write killed before its rename leaves its temporary file; the next write removes
// it. Only a regular file of this user's with our name and no other link is ours.
void RemoveLeftTemporaries(const Win16BoundFile& file, UINT count) {
    Descriptor listing(openat(file.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing) return;  // a folder we may not list keeps what it has
    DIR* dir = fdopendir(listing.release());
    if (!dir) return;
    const std::string prefix = TemporaryPrefix(file);
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + kRandomLength || name.compare(0, prefix.size(), prefix) != 0) continue;
        struct stat st;
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_nlink == 1 && st.st_size <= count)
            unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

bool WriteBytes(int fd, const void* buffer, UINT count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = pwrite(fd, static_cast<const char*>(buffer) + done, count - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Refuse(n < 0 ? errno : ENOSPC);
        done += static_cast<size_t>(n);
    }
    return true;
}

bool WriteAt(int fd, const void* buffer, UINT count) {
    return WriteBytes(fd, buffer, count) && (fsync(fd) == 0 || Refuse(errno));
}

// The names of a file's extended attributes; none where the file system keeps none.
bool AttributeNames(int fd, std::vector<std::string>* names) {
    names->clear();
    std::vector<char> list;
    for (;;) {
        const ssize_t size = flistxattr(fd, nullptr, 0);
        if (size < 0) return errno == ENOTSUP;
        list.resize(static_cast<size_t>(size));
        const ssize_t got = flistxattr(fd, list.data(), list.size());
        if (got >= 0) {
            for (size_t at = 0; at < static_cast<size_t>(got); at += names->back().size() + 1)
                names->emplace_back(list.data() + at);
            return true;
        }
        if (errno != ERANGE) return false;  // grown meanwhile: again
    }
}

bool AttributeValue(int fd, const std::string& name, std::vector<char>* value) {
    for (;;) {
        const ssize_t size = fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0) return false;
        value->resize(static_cast<size_t>(size));
        const ssize_t got = fgetxattr(fd, name.c_str(), value->data(), value->size());
        if (got >= 0) {
            value->resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;
    }
}

// The new file gets the old one's extended attributes, its ACL among them, and only
// those: one inherited from the folder goes. False where one cannot be carried over.
bool CopyAttributes(int from, int to) {
    std::vector<std::string> wanted, present;
    if (!AttributeNames(from, &wanted) || !AttributeNames(to, &present)) return false;
    for (const std::string& name : present)
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() && fremovexattr(to, name.c_str()) != 0)
            return false;
    std::vector<char> value;
    for (const std::string& name : wanted)
        if (!AttributeValue(from, name, &value) || fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
    return true;
}

// Group, attributes (the ACL sets the permission bits as the old file has them), then
// the mode with its set-id bits, which a change of group would have cleared.
bool CarryOver(int from, int to, const struct stat& old) {
    struct stat st;
    if (fstat(to, &st) != 0) return false;
    if (st.st_gid != old.st_gid && fchown(to, static_cast<uid_t>(-1), old.st_gid) != 0) return false;
    return CopyAttributes(from, to) && fchmod(to, old.st_mode & 07777) == 0;
}

// The rename must reach the disk too; a folder we may not read is not synced.
void SyncFolder(const Win16BoundFile& file) {
    Descriptor folder(openat(file.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder) fsync(folder.get());
}

// A temporary file written whole and put under the name: renamed over the bound file,
// or, for an absence, linked where no file has taken the name meanwhile.
enum Outcome { DONE, FAILED, CANNOT_REPLACE };

Outcome WriteTemporary(Win16BoundFile& file, const void* buffer, UINT count, int oldFd, const struct stat* old) {
    std::string temporary;
    Descriptor fd = CreateTemporary(file, temporary, old ? 0600 : 0666);
    if (!fd) {
        if (old && (errno == EACCES || errno == EPERM)) return CANNOT_REPLACE;
        FileFailure(errno);
        return FAILED;
    }
    const int folder = file.folder.get();
    const char* name = file.name.c_str();
    Outcome outcome = FAILED;
    struct stat st;
    if (!WriteBytes(fd.get(), buffer, count)) {
        // recorded
    } else if (old && !CarryOver(oldFd, fd.get(), *old)) {
        outcome = CANNOT_REPLACE;
    } else if (fsync(fd.get()) != 0) {
        FileFailure(errno);
    } else if (fstat(fd.get(), &st) == 0) {
        if (old) {
            // The name may have changed while the new file was written.
            // This copy's claim on the old file goes to the new one, taken before the
            // rename so that no other copy comes between.
            win16::ClaimFollower claim(win16::KeyOf(*old), fd.get());
            if (StillBound(file, -1)) {
                if (renameat(folder, temporary.c_str(), folder, name) == 0) {
                    claim.Commit();
                    outcome = DONE;
                } else {
                    FileFailure(errno);
                }
            }
        } else if (renameat2(folder, temporary.c_str(), folder, name, RENAME_NOREPLACE) == 0) {
            outcome = DONE;
        } else if (errno == EINVAL && linkat(folder, temporary.c_str(), folder, name, 0) == 0) {
            outcome = DONE;  // a file system without the exclusive rename; the link is as exclusive
            unlinkat(folder, temporary.c_str(), 0);
        } else if (errno == EEXIST) {
            FileFailure(EEXIST, "Another file has taken its name since it was opened");
        } else {
            FileFailure(errno);
        }
        if (outcome == DONE) {
            // Still open here, the new file cannot have lost its inode number meanwhile.
            if (!Hold(file, &st)) {
                file.exists = true;
                file.held.reset();
                file.device = st.st_dev;
                file.inode = st.st_ino;
            }
            SyncFolder(file);
        }
    }
    if (outcome != DONE) unlinkat(folder, temporary.c_str(), 0);
    return outcome;
}

}  // namespace

HBOUNDFILE BindFile(LPCSTR path) {
    if (!path || !*path) {
        FileFailure(ENOENT);
        return nullptr;
    }
    std::string full = path;
    if (char* real = realpath(path, nullptr)) {
        full = real;
        std::free(real);
    } else if (full.front() != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd)) full = std::string(cwd) + "/" + full;
    }
    const size_t slash = full.rfind('/');
    auto file = std::make_unique<Win16BoundFile>();
    file->name = slash == std::string::npos ? full : full.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : full.substr(0, slash);
    if (file->name.empty()) {
        FileFailure(EISDIR);
        return nullptr;
    }
    file->folder.reset(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!file->folder) {
        FileFailure(errno);
        return nullptr;
    }
    if (!Hold(*file, nullptr) && errno != ENOENT) {
        FileFailure(errno);
        return nullptr;
    }
    return file.release();
}

void UnbindFile(HBOUNDFILE file) { delete file; }

LONG ReadBoundFile(HBOUNDFILE file, LPVOID buffer, UINT count, UINT* read, UINT shareMode) {
    *read = 0;
    if (!file->exists) return FileFailure(ENOENT);
    Descriptor fd(openat(file->folder.get(), file->name.c_str(), O_RDONLY | kNoFollow));
    if (!fd) return FileFailure(errno);
    struct stat st;
    if (fstat(fd.get(), &st) != 0) return FileFailure(errno);
    if (!IsBoundFile(*file, st)) {
        RefuseChanged(st.st_mode);
        return HFILE_ERROR;
    }
    if (S_ISDIR(st.st_mode)) return FileFailure(EISDIR);
    if (!S_ISREG(st.st_mode)) return FileFailure(EINVAL, "It is not a regular file");
    win16::UserLock shareLock;
    if (win16::TakeShareLock(fd.get(), shareMode, &shareLock) != 0) return HFILE_ERROR;
    while (*read < count) {
        const ssize_t n = ::read(fd.get(), static_cast<char*>(buffer) + *read, count - *read);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return FileFailure(errno);
        if (n == 0) break;
        *read += static_cast<UINT>(n);
    }
    return st.st_size > INT32_MAX ? INT32_MAX : static_cast<LONG>(st.st_size);
}

BOOL WriteBoundFile(HBOUNDFILE file, const void* buffer, UINT count, UINT shareMode) {
    RemoveLeftTemporaries(*file, count);
    Descriptor fd;
    if (file->exists) {
        fd.reset(openat(file->folder.get(), file->name.c_str(), O_WRONLY | kNoFollow));
        if (!fd && errno == ELOOP) return RefuseChanged(S_IFLNK);
        // A file removed meanwhile is written anew, never over one that took its name.
        if (!fd && errno != ENOENT) return Refuse(errno);
    }
    if (!fd) return WriteTemporary(*file, buffer, count, -1, nullptr) == DONE;

    if (!StillBound(*file, fd.get())) return FALSE;
    struct stat st;
    fstat(fd.get(), &st);
    if (!S_ISREG(st.st_mode)) return Refuse(EINVAL, "It is not a regular file");
    win16::UserLock shareLock;
    if (win16::TakeShareLock(fd.get(), shareMode, &shareLock) != 0) return FALSE;
    if (st.st_nlink == 1 && st.st_uid == geteuid()) {
        const Outcome outcome = WriteTemporary(*file, buffer, count, fd.get(), &st);
        if (outcome != CANNOT_REPLACE) return outcome == DONE;
    }
    if (!WriteAt(fd.get(), buffer, count)) return FALSE;
    return ftruncate(fd.get(), count) == 0 || Refuse(errno);
}
