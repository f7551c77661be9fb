// What a report holds for each log: totals per period and task, open sessions, resets.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calendar.h"
#include "sessions.h"

namespace report {

enum class Grouping { Day, Week, Month, Task };

struct Options {
    Grouping by = Grouping::Day;
    std::optional<Date> from, to;  // inclusive
    std::optional<int> year;       // the last line's year, instead of the file's time
};

struct Totals {
    long sessions = 0;
    std::int64_t seconds = 0, cents = 0;
    void Add(const Totals& t);  // a hostile log's sums stop at the limits of the type
};

// A line listed by itself: an open session's Start, a reset of the counters.
struct Mark {
    Date date;
    int hour = 0, minute = 0, second = 0;
    std::string task;  // UTF-8
    long number = 0;
};

struct LogReport {
    std::string path;                                           // as given
    std::map<std::pair<std::string, std::string>, Totals> rows;  // (period, task)
    std::vector<Mark> open, resets;                              // in the order of the log
    Totals total;
};

// The period a date falls in: a date, a week, a month, or none when grouped by task.
std::string PeriodOf(Date date, Grouping by);

// Adds the sessions of one log to its report, within the options' dates. Marks are kept
// as they come, last first, and put in the log's order by Finish.
class Collector : public SessionSink {
public:
    Collector(const Options& options, LogReport& report) : options_(options), report_(report) {}
    void Session(const DatedLine& start, std::int64_t seconds, std::int64_t cents) override;
    void Open(const DatedLine& start) override;
    void Unpaired(const DatedLine& end) override;
    // What the reader should warn about, by line number, as found.
    std::vector<std::pair<long, std::string>> Finish();

private:
    bool InRange(Date date) const;
    Mark MarkOf(const DatedLine& dated) const;

    const Options& options_;
    LogReport& report_;
    // Sessions come a day at a time: the day's period is worked out once.
    Date lastDate_{0, 0, 0};
    std::string lastPeriod_;
    std::vector<std::pair<long, std::string>> warnings_;
};

}  // namespace report
