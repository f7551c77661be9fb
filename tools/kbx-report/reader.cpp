/*
 * Turns one log into figures by reading it twice. The pass forwards counts the lines and reports
 * those that do not parse; the pass backwards gives each parsed line a year and feeds it to a
 * SessionPairer, which passes its findings to a Collector that fills the reports. The count from
 * the first pass lets the second number its lines from the end. Findings of the second pass are
 * held back and sorted, so that they are printed in the log's order.
 */
#include "reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "lines.h"
#include "task_text.h"

namespace report {
namespace {

// Owns the descriptor and closes it on every return; it cannot be copied, so no descriptor is
// closed twice.
class File {
public:
    // Without O_NONBLOCK a named pipe would wait for a writer before it could be refused.
    explicit File(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    ~File() {
        if (fd_ >= 0) close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

void Say(std::FILE* to, const std::string& path, long number, const std::string& what) {
    std::fprintf(to, "%s:%ld: %s\n", Printable(ToUtf8(path)).c_str(), number, what.c_str());
}

void Fail(std::FILE* to, const std::string& path, const char* why) {
    std::fprintf(to, "kbx-report: %s: %s\n", Printable(ToUtf8(path)).c_str(), why);
}

// The local date of the file's last change: no line of the log comes after it.
Date LocalDate(time_t t) {
    std::tm local = {};
    localtime_r(&t, &local);
    // The C library counts years from 1900 and months from 0: 124 and 2 mean March 2024.
    return {local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday)};
}

}  // namespace

// Without a slash, rfind gives npos and adding 1 makes it 0, so the whole path is the name. Only
// the last extension goes: a.tar.gz becomes a.tar, while .log stays, its dot being first.
std::string LogName(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name.empty() ? path : name;
}

bool ReadLog(const std::string& path, const Options& options, LogReport& report, std::FILE* messages) {
    report.path = path;
    if (report.heading.empty()) report.heading = LogName(path);
    return ReadLog(path, options, std::vector<LogReport*>{&report}, messages);
}

bool ReadLog(const std::string& path, const Options& options, const std::vector<LogReport*>& reports,
             std::FILE* messages) {
    File file(path);
    struct stat st = {};
    if (file.fd() < 0 || fstat(file.fd(), &st) != 0) {
        Fail(messages, path, std::strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        Fail(messages, path, "not a regular file");
        return false;
    }
    // Both passes read the bytes there are now; a timer may append while we read.
    const off_t size = st.st_size;

    long count = 0;
    LineReader forward(file.fd(), size, false);
    std::string_view text;
    bool tooLong = false;
    LogLine line;
    std::string error;
    while (forward.Next(text, tooLong)) {
        ++count;
        if (tooLong)
            Say(messages, path, count, "not a log line: longer than " + std::to_string(kMaxLine) + " bytes");
        else if (!ParseLogLine(text, line, error))
            Say(messages, path, count, error);
    }
    // Next also returns false at a fault, so the end of the loop alone does not prove that the log
    // was read whole.
    if (forward.Failed()) {
        Fail(messages, path, "could not be read to its end");
        return false;
    }

    Collector collector(options, reports);
    SessionPairer pairer(collector);
    LineReader backward(file.fd(), size, true);
    // One past the last line, as the loop counts down before it uses the number. Skipped lines are
    // counted too, or the numbers would drift from those of the first pass.
    long number = count + 1;
    std::optional<Date> bound;  // the date of the line after this one
    LocalClock clock;
    std::vector<std::pair<long, std::string>> undated;
    while (backward.Next(text, tooLong)) {
        --number;
        if (tooLong || !ParseLogLine(text, line, error)) continue;
        int year = 0;
        if (bound) {
            // A line that gets no date leaves the bound alone, so the line before it is still held
            // to the last good date.
            if (!InferYear(line.month, line.day, line.weekday, *bound, year)) {
                undated.emplace_back(number, "the weekday fits this date in none of the 28 years up to " + DayText(*bound));
                continue;
            }
        } else if (options.year) {
            // The year given applies only until a first line is dated; the others follow from the
            // bound. If that line is 3 January 2024, a 30 December before it cannot be 2024.
            year = *options.year;
            if (!IsRealDate({year, line.month, line.day})) {
                undated.emplace_back(number, "there is no such date in " + std::to_string(year));
                continue;
            }
        } else if (Date changed = LocalDate(st.st_mtime);
                   !InferYear(line.month, line.day, line.weekday, changed, year)) {
            undated.emplace_back(number, "the weekday fits this date in none of the 28 years up to the log's last change, " +
                                             DayText(changed));
            continue;
        }
        bound = Date{year, line.month, line.day};
        pairer.Feed({line, *bound, number, clock.Seconds(*bound, line.hour, line.minute, line.second)});
    }
    if (backward.Failed()) {
        Fail(messages, path, "could not be read to its end");
        return false;
    }
    // The pairer reports into the collector, so it has to finish first.
    pairer.Finish();
    // What the pass backwards found, in the log's order.
    std::vector<std::pair<long, std::string>> found = collector.Finish();
    found.insert(found.end(), undated.begin(), undated.end());
    std::sort(found.begin(), found.end());
    for (const auto& [n, what] : found) Say(messages, path, n, what);
    // Lines that were skipped or left undated do not make the read a failure.
    return true;
}

}  // namespace report
