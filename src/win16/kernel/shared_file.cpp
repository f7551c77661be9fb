// Files shared with other programs and users, and the user's own private files. A
// shared file is reached by a full path the caller approved, its folders walked without
// following a link, and by name inside its folder, so that nothing swapped in between a
// check and the write is written: only a regular file the caller accepts takes data,
// through the one descriptor that was checked. Nothing here locks a file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>

#include "kernel/descriptor.h"
#include "kernel/folder_walk.h"
#include "kernel/strings.h"
#include "win16/kernel.h"

namespace {

// Links followed in a row before a path counts as a loop.
constexpr int kLinkDepth = 8;

struct SplitPath {
    std::string folder;  // resolved, absolute
    std::string name;    // the last component as it stands
    std::string Full() const { return folder == "/" ? "/" + name : folder + "/" + name; }
};

// False with errno set when the folder does not resolve or the path names no file in it.
bool Split(const std::string& path, SplitPath& split) {
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    std::string absolute = path;
    if (absolute.front() != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return false;
        absolute = std::string(cwd) + "/" + path;
    }
    const size_t slash = absolute.rfind('/');
    split.name = absolute.substr(slash + 1);
    if (split.name.empty() || split.name == "." || split.name == "..") {
        errno = EISDIR;
        return false;
    }
    char* folder = realpath(slash == 0 ? "/" : absolute.substr(0, slash).c_str(), nullptr);
    if (!folder) return false;
    split.folder = folder;
    std::free(folder);
    return true;
}

// The full path a link in the folder leads to; false with errno set when it cannot be read.
bool LinkTarget(int folder, const SplitPath& link, SplitPath& target) {
    char text[PATH_MAX];
    const ssize_t n = readlinkat(folder, link.name.c_str(), text, sizeof text - 1);
    if (n < 0) return false;
    text[n] = '\0';
    return Split(text[0] == '/' ? std::string(text) : link.folder + "/" + text, target);
}

bool Approved(const SplitPath& path, PATHFILTER trusted) {
    if (trusted && trusted(path.Full().c_str())) return true;
    errno = EACCES;
    return false;
}

// The approved path's folder, reached without a link.
win16::Descriptor OpenFolder(const SplitPath& path, PATHFILTER trusted) {
    if (!Approved(path, trusted)) return win16::Descriptor();
    return win16::OpenFolderWithoutLinks(path.folder);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The regular file the name meant at the look, opened without following a link and
// without waiting on a device; invalid when the name has meanwhile come to mean another.
win16::Descriptor OpenLooked(int folder, const char* name, const struct stat& looked, int access) {
    win16::Descriptor file(openat(folder, name, access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened;
    if (file && (fstat(file.get(), &opened) != 0 || !SameFile(opened, looked) || !S_ISREG(opened.st_mode))) {
        file.reset();
        errno = EAGAIN;
    }
    return file;
}

// Whether accepted takes the open file by its last bytes, from the start of a line; a
// last line longer than the tail is taken for no line at all.
bool TailAccepted(int fd, CONTENTFILTER accepted) {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    char tail[SHARED_FILE_TAIL];
    const off_t from = st.st_size > SHARED_FILE_TAIL ? st.st_size - SHARED_FILE_TAIL : 0;
    ssize_t n;
    do n = pread(fd, tail, static_cast<size_t>(st.st_size - from), from);
    while (n < 0 && errno == EINTR);
    if (n < 0) return false;
    size_t start = 0;
    if (from > 0) {
        while (start < static_cast<size_t>(n) && tail[start] != '\n') ++start;
        if (++start >= static_cast<size_t>(n)) return false;  // nothing after the cut line but its end
    }
    return accepted(tail + start, static_cast<UINT>(static_cast<size_t>(n) - start));
}

// A read may see another writer's line half copied in: a refusal is looked at again
// after a moment, and holds only when it stays.
bool Accepted(int fd, CONTENTFILTER accepted) {
    constexpr int kLooks = 4;
    if (!accepted) return true;
    for (int look = 1;; ++look) {
        if (TailAccepted(fd, accepted)) return true;
        if (look == kLooks) return false;
        const timespec moment{0, 2'000'000};
        nanosleep(&moment, nullptr);
    }
}

// One write or none: a line cut short by a full disk is taken back, unless another
// writer has appended after it meanwhile.
int WriteOnce(int fd, const void* data, UINT count) {
    ssize_t n;
    do n = ::write(fd, data, count);
    while (n < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(count)) return static_cast<int>(count);
    const int error = n < 0 ? errno : ENOSPC;
    struct stat st;
    const off_t end = lseek(fd, 0, SEEK_CUR);
    if (n > 0 && end >= n && fstat(fd, &st) == 0 && st.st_size == end) {
        [[maybe_unused]] const int cut = ftruncate(fd, end - n);
    }
    errno = error;
    return HFILE_ERROR;
}

int Append(const SplitPath& path, const void* data, UINT count, PATHFILTER trusted, CONTENTFILTER accepted,
           int depth) {
    const win16::Descriptor folder = OpenFolder(path, trusted);
    if (!folder) return HFILE_ERROR;
    const char* name = path.name.c_str();
    // Each pass sees the name as it is now; one that changed under us is looked at again.
    for (int pass = 0; pass < kLinkDepth; ++pass) {
        struct stat st;
        if (fstatat(folder.get(), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) return HFILE_ERROR;
            const win16::Descriptor created(
                openat(folder.get(), name, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
            if (created) return WriteOnce(created.get(), data, count);
            if (errno == EEXIST) continue;  // another writer made it first: append to theirs
            return HFILE_ERROR;
        }
        if (S_ISLNK(st.st_mode)) {
            SplitPath target;
            if (depth >= kLinkDepth) {
                errno = ELOOP;
                return HFILE_ERROR;
            }
            if (!LinkTarget(folder.get(), path, target)) return HFILE_ERROR;
            return Append(target, data, count, trusted, accepted, depth + 1);
        }
        if (!S_ISREG(st.st_mode)) {
            errno = EINVAL;
            return HFILE_ERROR;
        }
        const win16::Descriptor file = OpenLooked(folder.get(), name, st, O_RDWR | O_APPEND);
        if (file) return Accepted(file.get(), accepted) ? WriteOnce(file.get(), data, count) : HFILE_REFUSED;
        if (errno != ENOENT && errno != ELOOP && errno != EAGAIN) return HFILE_ERROR;
    }
    errno = EAGAIN;
    return HFILE_ERROR;
}

int Remove(const SplitPath& path, PATHFILTER trusted, CONTENTFILTER accepted, int depth) {
    const win16::Descriptor folder = OpenFolder(path, trusted);
    if (!folder) return FALSE;
    const char* name = path.name.c_str();
    struct stat st;
    if (fstatat(folder.get(), name, &st, AT_SYMLINK_NOFOLLOW) != 0) return FALSE;
    if (S_ISLNK(st.st_mode)) {
        SplitPath target;
        if (depth >= kLinkDepth || !LinkTarget(folder.get(), path, target)) return FALSE;
        return Remove(target, trusted, accepted, depth + 1);
    }
    if (!S_ISREG(st.st_mode)) return FALSE;
    const win16::Descriptor file = OpenLooked(folder.get(), name, st, O_RDONLY);
    if (!file) return FALSE;
    if (!Accepted(file.get(), accepted)) return HFILE_REFUSED;
    // The name is looked at once more: it must still mean the file that was accepted.
    struct stat now;
    if (fstatat(folder.get(), name, &now, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(now, st)) return FALSE;
    return unlinkat(folder.get(), name, 0) == 0;
}

bool MakeFolders(const std::string& folder) {
    if (folder.empty() || ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return true;
    if (errno != ENOENT) return false;
    const size_t slash = folder.rfind('/');
    return slash != std::string::npos && MakeFolders(folder.substr(0, slash)) &&
           (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST);
}

BOOL CopyFull(const SplitPath& split, LPSTR buffer, UINT size) {
    const std::string text = split.Full();
    return text.size() < size && win16::CopyText(text, buffer, static_cast<int>(size)) == static_cast<int>(text.size());
}

}  // namespace

int AppendSharedFile(LPCSTR path, const void* data, UINT count, PATHFILTER trusted, CONTENTFILTER accepted) {
    SplitPath split;
    if (!path || !Split(path, split)) return HFILE_ERROR;
    return Append(split, data, count, trusted, accepted, 0);
}

int RemoveSharedFile(LPCSTR path, PATHFILTER trusted, CONTENTFILTER accepted) {
    SplitPath split;
    if (!path || !Split(path, split)) return FALSE;
    return Remove(split, trusted, accepted, 0);
}

BOOL GetFullFilePath(LPCSTR path, LPSTR full, UINT size) {
    SplitPath split;
    return path && Split(path, split) && CopyFull(split, full, size);
}

BOOL GetFileLinkTarget(LPCSTR path, LPSTR target, UINT size) {
    SplitPath link, split;
    if (!path || !Split(path, link)) return FALSE;
    const win16::Descriptor folder(::open(link.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st;
    if (folder.get() < 0 || fstatat(folder.get(), link.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode) ||
        !LinkTarget(folder.get(), link, split))
        return FALSE;
    return CopyFull(split, target, size);
}

BOOL WritePrivateFile(LPCSTR path, const void* data, UINT count) {
    const std::string target = path ? path : "";
    const size_t slash = target.rfind('/');
    if (slash == std::string::npos || slash + 1 == target.size() || !MakeFolders(target.substr(0, slash))) return FALSE;
    std::string temporary = target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".XXXXXX";
    const win16::Descriptor file(mkostemp(temporary.data(), O_CLOEXEC));
    if (file.get() < 0) return FALSE;
    size_t done = 0;
    bool whole = fchmod(file.get(), 0600) == 0;
    while (whole && done < count) {
        const ssize_t n = ::write(file.get(), static_cast<const char*>(data) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        whole = n > 0;
        if (whole) done += static_cast<size_t>(n);
    }
    whole = whole && fsync(file.get()) == 0 && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!whole) ::unlink(temporary.c_str());
    return whole;
}
