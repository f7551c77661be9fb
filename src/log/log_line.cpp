#include <cstdio>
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

// A task read from a file not written here may hold line breaks, which would split the
// event's line in two; they go into the log as blanks.
static void CopyTaskForLine(char* text, int size) {
    int i = 0;
    for (; i < size - 1 && Timer.Task[i]; i++) {
        char c = Timer.Task[i];
        text[i] = (c == '\r' || c == '\n') ? ' ' : c;
    }
    text[i] = '\0';
}

int LogEvent(LPCSTR event) {
    char elapsed[ELAPSED_TEXT_SIZE];
    char total[MONEY_TEXT_SIZE];
    char date[LOG_DATE_SIZE];
    char task[sizeof Timer.Task];
    char line[LOG_LINE_SIZE];

    if (Timer.LoggingOn == 0) return 0;
    LONG seconds = CurrentSeconds();
    FormatElapsed(seconds, elapsed, sizeof elapsed);
    FormatLogTotal(total, sizeof total, TotalCharge(seconds));
    FormatLogDate(GetCalendarTime(), date, sizeof date);
    CopyTaskForLine(task, sizeof task);
    std::snprintf(line, sizeof line, "%s\t%19.19s\t%s\t$%s\t%s\r\n", event, date, elapsed, total, task);
    return AppendLogLine(line);
}
