/*
 * Turns the text of one log line into a LogLine. ParseLogLine cuts off four fields at their tabs,
 * takes what is left as the task, then checks event, date, elapsed time and amount in that order
 * and stops at the first one that is wrong. The helpers write straight into the caller's LogLine,
 * so after a failure it can be partly filled. The task is a view into the caller's text and lasts
 * only as long as that buffer.
 */
#include "log_line.h"

#include <array>

namespace report {
namespace {

// The position is the value: Name returns the index, so Sunday must stay at 0 as LogLine wants it.
// ParseDate adds 1 to the month's index.
constexpr std::array<std::string_view, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// February has 29 days because the line carries no year; ReadLog settles the year afterwards.
constexpr unsigned kDaysInMonth[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool Digit(char c) { return c >= '0' && c <= '9'; }

// Two digits at `at`, at most `max`.
bool TwoDigits(std::string_view s, std::size_t at, int max, int& value) {
    // There is no bounds check here: the caller has made sure that `at` and `at + 1` lie inside
    // the text.
    if (!Digit(s[at]) || !Digit(s[at + 1])) return false;
    value = (s[at] - '0') * 10 + (s[at + 1] - '0');
    return value <= max;
}

template <std::size_t N>
bool Name(std::string_view word, const std::array<std::string_view, N>& names, unsigned& index) {
    for (std::size_t i = 0; i < N; ++i)
        if (word == names[i]) {
            index = static_cast<unsigned>(i);
            return true;
        }
    return false;
}

bool ParseDate(std::string_view s, LogLine& line) {
    // Www Mmm DD hh:mm:ss
    if (s.size() != 19 || s[3] != ' ' || s[7] != ' ' || s[10] != ' ' || s[13] != ':' || s[16] != ':') return false;
    unsigned month = 0;
    int day = 0;
    if (!Name(s.substr(0, 3), kWeekdays, line.weekday) || !Name(s.substr(4, 3), kMonths, month)) return false;
    // TwoDigits accepts 00, hence the test for day 0. "Apr 31" passes the limit of 31 and fails
    // against April's 30.
    if (!TwoDigits(s, 8, 31, day) || day == 0 || static_cast<unsigned>(day) > kDaysInMonth[month]) return false;
    line.month = month + 1;
    line.day = static_cast<unsigned>(day);
    return TwoDigits(s, 11, 23, line.hour) && TwoDigits(s, 14, 59, line.minute) && TwoDigits(s, 17, 59, line.second);
}

// H:MM:SS with at least two digits of hours; the hours have no upper limit of their own.
bool ParseElapsed(std::string_view s, std::int64_t& seconds) {
    std::size_t colon = s.find(':');
    // For "123:04:05" the first colon is at 3, the size is 3 + 6 and the second colon is at 6. At
    // most ten digits of hours keep the sum far inside 64 bits.
    if (colon == std::string_view::npos || colon < 2 || colon > 10 || s.size() != colon + 6 || s[colon + 3] != ':')
        return false;
    std::int64_t hours = 0;
    for (std::size_t i = 0; i < colon; ++i) {
        if (!Digit(s[i])) return false;
        hours = hours * 10 + (s[i] - '0');
    }
    int minutes = 0, secs = 0;
    if (!TwoDigits(s, colon + 1, 59, minutes) || !TwoDigits(s, colon + 4, 59, secs)) return false;
    // "123:04:05" gives 442800 + 240 + 5 = 443045.
    seconds = hours * 3600 + minutes * 60 + secs;
    return true;
}

// $D.DD with an optional minus sign; kept exact, in cents.
bool ParseAmount(std::string_view s, std::int64_t& cents) {
    if (s.empty() || s[0] != '$') return false;
    s.remove_prefix(1);
    bool negative = !s.empty() && s[0] == '-';
    if (negative) s.remove_prefix(1);
    // The point must be third from the end with a digit before it. Sixteen characters leave at
    // most 15 digits, which fit in 64 bits. "$-12.50" arrives here as "12.50", reads as 1250 and
    // ends as -1250.
    if (s.size() < 4 || s.size() > 16 || s[s.size() - 3] != '.') return false;
    std::int64_t value = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (i == s.size() - 3) continue;
        if (!Digit(s[i])) return false;
        value = value * 10 + (s[i] - '0');
    }
    cents = negative ? -value : value;
    return true;
}

}  // namespace

bool ParseLogLine(std::string_view text, LogLine& line, std::string& error) {
    // This comes before the split, or the CR would become the last byte of the task.
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    std::string_view fields[4];
    // Each of the four fields must be closed by a tab, so a line with an empty task still needs
    // its fourth tab.
    for (std::string_view& field : fields) {
        std::size_t tab = text.find('\t');
        if (tab == std::string_view::npos) {
            error = "not a log line: it has fewer than 5 fields";
            return false;
        }
        field = text.substr(0, tab);
        text.remove_prefix(tab + 1);
    }
    // The task is the rest: a timer of an earlier version wrote its tabs as they were.
    line.task = text;
    if (fields[0] == "Start") {
        line.event = Event::Start;
    } else if (fields[0] == "Stop") {
        line.event = Event::Stop;
    } else if (fields[0] == "Reset") {
        line.event = Event::Reset;
    } else {
        error = "unknown event '" + std::string(fields[0].substr(0, 20)) + "'";
        return false;
    }
    if (!ParseDate(fields[1], line)) {
        error = "bad date '" + std::string(fields[1].substr(0, 30)) + "'";
        return false;
    }
    if (!ParseElapsed(fields[2], line.elapsed)) {
        error = "bad elapsed time '" + std::string(fields[2].substr(0, 30)) + "'";
        return false;
    }
    if (!ParseAmount(fields[3], line.cents)) {
        error = "bad amount '" + std::string(fields[3].substr(0, 30)) + "'";
        return false;
    }
    return true;
}

}  // namespace report
