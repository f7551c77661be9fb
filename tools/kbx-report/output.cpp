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

// Writes all of TEXT to FD; false with errno set where it could not.
bool WriteAll(int fd, std::string_view text) {
    errno = 0;
    while (!text.empty()) {
        ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (errno == 0) errno = EIO;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A sink into FD, a buffer at a time, that stops at the first fault and keeps its errno.
struct FdSink {
    int fd;
    int fault = 0;
    std::string buffer;
    void Flush() {
        if (!fault && !WriteAll(fd, buffer)) fault = errno;
        buffer.clear();
    }
    Sink sink() {
        return [this](std::string_view text) {
            buffer += text;
            if (buffer.size() >= 64 * 1024) Flush();
        };
    }
};

// Has PRODUCE write to FD; 0, or the errno of the first fault.
int Produce(int fd, const std::function<void(const Sink&)>& produce) {
    FdSink out{fd, 0, {}};
    produce(out.sink());
    out.Flush();
    return out.fault;
}

}  // namespace

bool WriteStandardOutput(const std::function<void(const Sink&)>& produce, std::string& error) {
    const int fault = Produce(STDOUT_FILENO, produce);
    if (fault) error = std::strerror(fault);
    return !fault;
}

bool WriteOutput(const std::string& path, const std::string& text, const std::vector<std::string>& logs,
                 std::string& error) {
    return WriteOutput(path, [&](const Sink& sink) { sink(text); }, logs, error);
}

bool WriteOutput(const std::string& path, const std::function<void(const Sink&)>& produce,
                 const std::vector<std::string>& logs, std::string& error) {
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
            if (fd < 0) {
                error = std::strerror(errno);
                return false;
            }
            const int fault = Produce(fd, produce);
            close(fd);
            if (fault) error = std::strerror(fault);
            return !fault;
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
    umask(mask);
    fchmod(fd, exists ? (target.st_mode & 07777) : (0666 & ~mask));
    const int fault = Produce(fd, produce);
    bool ok = !fault && fsync(fd) == 0;
    if (!ok) error = std::strerror(fault ? fault : errno);
    if (close(fd) != 0 && ok) ok = false, error = std::strerror(errno);
    if (ok && rename(temp.c_str(), path.c_str()) != 0) ok = false, error = std::strerror(errno);
    if (!ok) unlink(temp.c_str());
    return ok;
}

}  // namespace report
