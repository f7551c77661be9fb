#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/charges.h"
#include "core/timer_record.h"
#include "log/log.h"

// Event word, date, elapsed time, total and the task: enough for any of them whole.
#define LOG_LINE_SIZE (8 + 20 + ELAPSED_TEXT_SIZE + MONEY_TEXT_SIZE + sizeof Timer.Task + 8)
#define LOG_DATE_SIZE 20

// The names are the log's own, whatever language the desktop speaks.
static const char* const WeekdayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
static const char* const MonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Www Mmm DD hh:mm:ss in local time, always 19 characters.
static void FormatLogDate(LONG calendarTime, char* text, int size) {
    std::time_t when = calendarTime;
    std::tm local = {};
    localtime_r(&when, &local);
    std::snprintf(text, static_cast<size_t>(size), "%s %s %02d %02d:%02d:%02d", WeekdayNames[local.tm_wday],
                  MonthNames[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

// Whether the character at text would break or rewrite the line for a reader: a C0 or
// C1 control (TAB too, which separates the fields), or the line and paragraph
// separators. A byte that begins no UTF-8 character is Windows-1252, whose undefined
// bytes readers take for C1 controls.
static BOOL BreaksLogLine(const unsigned char* text, int length) {
    if (length == 1)
        return text[0] < 0x20 || text[0] == 0x7F || text[0] == 0x81 || text[0] == 0x8D || text[0] == 0x8F ||
               text[0] == 0x90 || text[0] == 0x9D;
    if (length == 2) return text[0] == 0xC2 && text[1] < 0xA0;
    return length == 3 && text[0] == 0xE2 && text[1] == 0x80 && (text[2] == 0xA8 || text[2] == 0xA9);
}

// A task read from a file not written here may hold controls that split the event's
// line or rewrite it in a terminal; each goes into the log as one blank.
static void CopyTaskForLine(char* text, int size) {
    const unsigned char* task = reinterpret_cast<const unsigned char*>(Timer.Task);
    int out = 0;
    for (int length; *task; task += length) {
        length = Utf8SequenceLength(task);
        if (length == 0) length = 1;
        if (out + length >= size) break;
        if (BreaksLogLine(task, length)) {
            text[out++] = ' ';
        } else {
            std::memcpy(text + out, task, static_cast<size_t>(length));
            out += length;
        }
    }
    text[out] = '\0';
}

static int WriteLogLine(LPCSTR event, LONG seconds, LONG when) {
    char elapsed[ELAPSED_TEXT_SIZE];
    char total[MONEY_TEXT_SIZE];
    char date[LOG_DATE_SIZE];
    char task[sizeof Timer.Task];
    char line[LOG_LINE_SIZE];

    FormatElapsed(seconds, elapsed, sizeof elapsed);
    FormatLogTotal(total, sizeof total, TotalCharge(seconds));
    FormatLogDate(when, date, sizeof date);
    CopyTaskForLine(task, sizeof task);
    std::snprintf(line, sizeof line, "%s\t%19.19s\t%s\t$%s\t%s\r\n", event, date, elapsed, total, task);
    return AppendLogLine(line);
}

// The date is read after the figures.
int LogEvent(LPCSTR event) {
    if (Timer.LoggingOn == 0) return 0;
    LONG seconds = CurrentSeconds();
    return WriteLogLine(event, seconds, GetCalendarTime());
}

// A timer stopped as of an earlier moment logs that moment.
int LogEventAt(LPCSTR event, LONG when) {
    if (Timer.LoggingOn == 0) return 0;
    return WriteLogLine(event, CurrentSeconds(), when);
}
