#include <cstring>

#include "log/log.h"

static const char* const EventWords[] = {"Start", "Stop", "Reset"};

static BOOL IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether one of the words, followed by end, begins text.
static int MatchWord(const char* text, const char* end, const char* const* words, int count, char after) {
    for (int i = 0; i < count; i++) {
        size_t length = std::strlen(words[i]);
        if (static_cast<size_t>(end - text) > length && std::memcmp(text, words[i], length) == 0 &&
            text[length] == after)
            return static_cast<int>(length) + 1;
    }
    return 0;
}

// Www Mmm DD hh:mm:ss and its TAB; the day with a blank in place of its zero too.
static int MatchDate(const char* text, const char* end) {
    static const char* const Weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (end - text < 20) return 0;
    if (!MatchWord(text, end, Weekdays, 7, ' ') || !MatchWord(text + 4, end, Months, 12, ' ')) return 0;
    const char* t = text + 8;
    if (!(IsDigit(t[0]) || t[0] == ' ') || !IsDigit(t[1]) || t[2] != ' ') return 0;
    for (int i = 3; i < 11; i++)
        if (i % 3 == 2 ? t[i] != ':' : !IsDigit(t[i])) return 0;
    return t[11] == '\t' ? 20 : 0;
}

// At least one digit after an optional minus sign; the count of characters, or 0.
static int MatchNumber(const char* text, const char* end) {
    const char* t = text;
    if (t < end && *t == '-') t++;
    const char* digits = t;
    while (t < end && IsDigit(*t)) t++;
    return t > digits ? static_cast<int>(t - text) : 0;
}

// hh:mm:ss as the elapsed time prints, a count gone below zero with its signs.
static int MatchElapsed(const char* text, const char* end) {
    const char* t = text;
    for (int part = 0; part < 3; part++) {
        int n = MatchNumber(t, end);
        if (!n || t + n >= end || t[n] != (part < 2 ? ':' : '\t')) return 0;
        t += n + 1;
    }
    return static_cast<int>(t - text);
}

// $ and the total with two decimals, or what printing gives a total that is no number.
static int MatchTotal(const char* text, const char* end) {
    static const char* const NoNumbers[] = {"inf", "-inf", "nan", "-nan"};
    if (text >= end || *text != '$') return 0;
    const char* t = text + 1;
    int n = MatchWord(t, end, NoNumbers, 4, '\t');
    if (n) return 1 + n;
    n = MatchNumber(t, end);
    if (!n || end - (t + n) < 4 || t[n] != '.' || !IsDigit(t[n + 1]) || !IsDigit(t[n + 2]) || t[n + 3] != '\t')
        return 0;
    return 1 + n + 4;
}

// One line as the program writes it, without its line end. The task is the rest: lines
// of earlier versions may hold TABs there.
static BOOL IsLogLine(const char* line, const char* end) {
    int n = MatchWord(line, end, EventWords, 3, '\t');
    if (!n) return FALSE;
    int (*const fields[])(const char*, const char*) = {MatchDate, MatchElapsed, MatchTotal};
    for (auto field : fields) {
        line += n;
        n = field(line, end);
        if (!n) return FALSE;
    }
    for (line += n; line < end; line++)
        if (*line == '\r' || *line == '\n') return FALSE;
    return TRUE;
}

// An empty file, or one whose last line is a whole line of the log: CR LF at its end, or
// the LF alone that an editor may have left.
BOOL IsActivityLogTail(LPCSTR tail, UINT length) {
    if (length == 0) return TRUE;
    const char* end = tail + length;
    if (end[-1] != '\n') return FALSE;
    end--;
    if (end > tail && end[-1] == '\r') end--;
    const char* line = end;
    while (line > tail && line[-1] != '\n') line--;
    return IsLogLine(line, end);
}
