// Sessions from the lines of one log: a Start and the Stop or Reset of the same timer.
// The lines come from the last to the first, because each line's year is known only
// from the line after it.
//
// Several timers may write one log, so an end does not close whichever Start came last:
// it closes the Start its timer's elapsed time advanced from. A timer's elapsed time
// grows with the clock while it runs, so the clock time of a line less its elapsed time
// (its key) is the same for a Start and its end, within the log's one second. An end
// that fits two or more open Starts is ambiguous: neither session is counted.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "calendar.h"
#include "log_line.h"

namespace report {

struct DatedLine {
    LogLine line;
    Date date;          // the line's local date, its year inferred
    long number;        // 1 for the file's first line
    std::int64_t wall;  // the line's time in seconds since the epoch
};

class SessionSink {
public:
    virtual void Session(const DatedLine& start, const DatedLine& end) = 0;
    virtual void Open(const DatedLine& start) = 0;    // a Start whose timer never ended it
    virtual void Unpaired(const DatedLine& end) = 0;  // a Stop or Reset of no Start in the log
    // Starts and ends that cannot be told apart: as many sessions as starts, not counted.
    virtual void Ambiguous(const std::vector<DatedLine>& starts, const std::vector<DatedLine>& ends) = 0;
    virtual ~SessionSink() = default;
};

class SessionPairer {
public:
    explicit SessionPairer(SessionSink& sink) : sink_(sink) {}
    void Feed(const DatedLine& line);  // the lines of the log, last first
    void Finish();                     // after the first line

    // Ends waiting for their Start, at most: as many timers as ever run at once, and
    // then some; a hostile log of ends alone stays small and fast.
    static constexpr std::size_t kMaxWaiting = 256;

private:
    struct Waiting {
        std::int64_t key;
        DatedLine end;
        std::size_t group;  // 0: an end of its own; else the ends one Start fitted alike
    };

    void Close(std::size_t group);  // reports a group of ends and the starts they took
    void DropOldest();

    SessionSink& sink_;
    std::deque<Waiting> waiting_;  // the latest line first
    std::map<std::size_t, std::vector<DatedLine>> taken_;  // a group's starts
    std::size_t next_ = 1;
};

// A line's key: its clock time less the timer's elapsed seconds.
inline std::int64_t KeyOf(const DatedLine& d) { return d.wall - d.line.elapsed; }

}  // namespace report
