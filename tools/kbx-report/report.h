// What a report holds for each timer or log: totals per period and task, open sessions,
// resets and the sessions that could not be told apart.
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
    int round = 0;                 // minutes each session's billable time is rounded up to
};

struct Totals {
    long sessions = 0;
    std::int64_t seconds = 0;  // as worked
    std::int64_t billed = 0;   // as billed: rounded up when asked
    std::int64_t cents = 0;    // the amount: time and add-ins
    std::int64_t addIns = 0;   // the part of the amount that is not time, where the rate is known
    void Add(const Totals& t);  // a hostile log's sums stop at the limits of the type
};

// A line listed by itself: an open session's Start, a reset of the counters.
struct Mark {
    Date date;
    int hour = 0, minute = 0, second = 0;
    std::string task;  // UTF-8
    long number = 0;
};

// Starts and ends of which it cannot be said which closed which.
struct Ambiguity {
    Mark first;  // the first Start
    std::vector<long> starts, ends;
};

// The timer a report is for, where a timer file was given.
struct TimerInfo {
    double rate = 0;
    std::int64_t elapsed = 0, cents = 0;  // the figures of its last line, as the file holds them
};

struct LogReport {
    std::string path;     // the log, as given or as the timer file names it
    std::string heading;  // the timer's title, or the log's name
    std::optional<TimerInfo> timer;
    std::map<std::pair<std::string, std::string>, Totals> rows;  // (period, task)
    std::vector<Mark> open, resets;                              // in the order of the log
    std::vector<Ambiguity> ambiguous;
    Totals total;
    std::optional<Date> first, last;  // the days of its first and last session counted
};

// The period a date falls in: a date, a week, a month, or none when grouped by task.
std::string PeriodOf(Date date, Grouping by);

// Adds the sessions of one log to the reports of the timers that write it (one report
// when the log stands for itself), within the options' dates. Where several timers
// share the log, a session goes to the timer whose chain of figures it continues (a
// timer's Stop carries the figures of its next Start, and its last one those of its
// file), else to the one timer whose rate its amount matches; else it is ambiguous.
class Collector : public SessionSink {
public:
    Collector(const Options& options, std::vector<LogReport*> reports);
    void Session(const DatedLine& start, const DatedLine& end) override;
    void Open(const DatedLine& start) override;
    void Unpaired(const DatedLine& end) override;
    void Ambiguous(const std::vector<DatedLine>& starts, const std::vector<DatedLine>& ends) override;
    // What the reader should warn about, by line number, as found.
    std::vector<std::pair<long, std::string>> Finish();

private:
    bool InRange(Date date) const;
    Mark MarkOf(const DatedLine& dated) const;
    void Count(LogReport& report, const DatedLine& start, const DatedLine& end);
    // The timers the figures of an end continue; all of them where there is but one.
    std::vector<std::size_t> ChainOf(const LogLine& end) const;

    const Options& options_;
    std::vector<LogReport*> reports_;
    // Per timer: the figures its next earlier line must end with; none once broken.
    std::vector<std::optional<std::pair<std::int64_t, std::int64_t>>> heads_;
    // Sessions come a day at a time: the day's period is worked out once.
    Date lastDate_{0, 0, 0};
    std::string lastPeriod_;
    std::vector<std::pair<long, std::string>> warnings_;
};

}  // namespace report
