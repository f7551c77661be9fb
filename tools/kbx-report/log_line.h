// One line of an activity log: "EVENT\tWww Mmm DD hh:mm:ss\tH:MM:SS\t$TOTAL\tTASK".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace report {

enum class Event { Start, Stop, Reset };

struct LogLine {
    Event event = Event::Start;
    unsigned weekday = 0;  // 0 is Sunday
    unsigned month = 1;    // 1 to 12
    unsigned day = 1;      // 1 to 31
    int hour = 0, minute = 0, second = 0;
    std::int64_t elapsed = 0;  // the timer's seconds at the event
    std::int64_t cents = 0;    // the timer's total at the event
    std::string_view task;     // raw bytes, as the timer wrote them
};

// Parses a line without its line ending (a trailing CR is allowed). On failure returns
// false and says what is wrong in `error`.
bool ParseLogLine(std::string_view text, LogLine& line, std::string& error);

}  // namespace report
