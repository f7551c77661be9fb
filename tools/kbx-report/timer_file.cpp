/*
 * Reads a timer's fixed-size binary record into a LogReport. The file must be regular and of the
 * exact size before its fields are decoded at their offsets, and the rate is checked before the
 * report is touched. A record that names no log fails last, when the timer and heading are already
 * filled in.
 */
#include "timer_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "figures.h"
#include "reader.h"

namespace report {
namespace {

// The record's fields: little-endian, packed.
constexpr std::size_t kHourlyRate = 4, kElapsed = 24, kAddIn = 28, kTitle = 76, kTitleSize = 80, kLogFileName = 156,
                      kLogFileNameSize = 300;

// Works from the highest byte down, so the host's byte order does not matter: the bytes 10 02 in
// hex give 0x0210, or 528.
std::uint64_t Little(const unsigned char* at, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
    return value;
}

double Real(const unsigned char* at) {
    std::uint64_t bits = Little(at, 8);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A text field up to its NUL; the bytes after it mean nothing.
std::string Text(const unsigned char* at, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(at);
    return std::string(text, strnlen(text, size));
}

}  // namespace

bool IsTimerFileName(const std::string& path) {
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return end == ".kbx";
}

bool ReadTimerFile(const std::string& path, LogReport& report, std::string& error) {
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; the file type is
    // checked afterwards.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st = {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    // The spare byte exposes a longer file: it reads as 657 bytes and is refused.
    unsigned char record[kTimerRecordSize + 1];
    ssize_t got = S_ISREG(st.st_mode) ? read(fd, record, sizeof record) : -1;
    close(fd);
    if (!S_ISREG(st.st_mode) || got != static_cast<ssize_t>(kTimerRecordSize)) {
        error = "not a timer file";
        return false;
    }
    TimerInfo timer;
    timer.rate = Real(record + kHourlyRate);
    // Written as a negation so that NaN, which fails both comparisons, is refused too.
    if (!(timer.rate >= 0 && timer.rate < 1e12)) {
        error = "not a timer file: its hourly rate is no amount";
        return false;
    }
    const double addIn = Real(record + kAddIn);
    // The cast to 32 bits keeps the sign: FFFFFFFF becomes -1, not 4294967295.
    timer.elapsed = static_cast<std::int32_t>(Little(record + kElapsed, 4));
    // The total as the log writes it: the cost of the time, plus the add-in, to the cent.
    char total[64];
    std::snprintf(total, sizeof total, "%.2f", static_cast<double>(TimeCents(timer.elapsed, timer.rate)) / 100.0 + addIn);
    long long whole = 0;
    unsigned hundredths = 0;
    // The sign comes from the text because "-0.50" gives a whole part of 0, which has lost it;
    // cents then become -50.
    if (std::sscanf(total, "%lld.%2u", &whole, &hundredths) == 2)
        timer.cents = whole * 100 + (total[0] == '-' ? -static_cast<long long>(hundredths) : hundredths);
    report.timer = timer;
    report.heading = Text(record + kTitle, kTitleSize);
    if (report.heading.empty()) report.heading = LogName(path);
    report.path = Text(record + kLogFileName, kLogFileNameSize);
    if (report.path.empty()) {
        error = "the timer names no log";
        return false;
    }
    if (report.path[0] != '/') {
        // The log's name is joined to the folder part of the path as given: logs/a.kbx naming
        // b.txt gives logs/b.txt. With no slash in the path, the name stays relative to the
        // working directory.
        const std::size_t slash = path.rfind('/');
        if (slash != std::string::npos) report.path = path.substr(0, slash + 1) + report.path;
    }
    return true;
}

}  // namespace report
