/*
 * Puts the report under a given path. An existing target is first compared with the logs, and one
 * that is not a regular file is written directly. Otherwise the text goes to a temporary file,
 * which is synced, closed and then renamed over the path; until the rename the old file is
 * untouched, and a failure on the way removes the temporary one.
 */
#include "output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace report {
namespace {

// Device and inode together identify a file, so links and other spellings such as "./a.log" are
// recognised too.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The temporary file must be on the target's file system, since rename cannot cross to another.
// "r.txt" gives ".", "/r.txt" gives "/".
std::string Folder(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool WriteOutput(const std::string& path, const std::string& text, const std::vector<std::string>& logs,
                 std::string& error) {
    struct stat target = {};
    bool exists = stat(path.c_str(), &target) == 0;
    if (exists) {
        for (const std::string& log : logs) {
            struct stat st = {};
            if (stat(log.c_str(), &st) == 0 && SameFile(st, target)) {
                error = "it is one of the logs";
                return false;
            }
        }
        if (!S_ISREG(target.st_mode)) {
            // A device or a pipe is written as it is: there is nothing to replace.
            int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
            bool ok = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            if (!ok) error = std::strerror(errno);
            if (fd >= 0) close(fd);
            return ok;
        }
    }
    std::string temp = Folder(path) + "/.kbx-report-XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // The mode a new file gets, or the one the replaced file had.
    mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is put back at once.
    umask(mask);
    // mkstemp creates the file for its owner alone. With a mask of 022 a new report gets 0644.
    fchmod(fd, exists ? (target.st_mode & 07777) : (0666 & ~mask));
    const char* at = text.data();
    std::size_t left = text.size();
    // A write that returns 0 sets no errno; the cleared value lets that case be reported as EIO.
    errno = 0;
    while (left > 0) {
        ssize_t n = write(fd, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        at += n, left -= static_cast<std::size_t>(n);
    }
    bool ok = left == 0 && fsync(fd) == 0;
    if (!ok) error = std::strerror(errno ? errno : EIO);
    if (close(fd) != 0 && ok) ok = false, error = std::strerror(errno);
    if (ok && rename(temp.c_str(), path.c_str()) != 0) ok = false, error = std::strerror(errno);
    if (!ok) unlink(temp.c_str());
    return ok;
}

}  // namespace report
