// Sessions from the lines of one log: a Start and the next Stop or Reset. The lines come
// from the last to the first, because each line's year is known only from the line
// after it.
#pragma once

#include <optional>

#include "calendar.h"
#include "log_line.h"

namespace report {

struct DatedLine {
    LogLine line;
    Date date;    // the line's local date, its year inferred
    long number;  // 1 for the file's first line
};

class SessionSink {
public:
    virtual void Session(const DatedLine& start, std::int64_t seconds, std::int64_t cents) = 0;
    virtual void Open(const DatedLine& start) = 0;       // a Start with no end before the next Start
    virtual void Unpaired(const DatedLine& end) = 0;     // a Stop or Reset with no Start before it
    virtual ~SessionSink() = default;
};

class SessionPairer {
public:
    explicit SessionPairer(SessionSink& sink) : sink_(sink) {}
    void Feed(const DatedLine& line);  // the lines of the log, last first
    void Finish();                     // after the first line

private:
    SessionSink& sink_;
    std::optional<DatedLine> end_;  // the earliest Stop or Reset fed since the last Start
};

}  // namespace report
