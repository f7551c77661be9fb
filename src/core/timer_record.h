// The timer record: the whole persistent state of one timer. In memory it is the
// 656-byte image that is also the content of a timer file.
#pragma once

#include <bit>

#include "win16.h"

#pragma pack(push, 1)
struct TimerRecord {
    LONG Frequency;  // hundredths of a second between ticks while running
    double HourlyRate;
    double InitialValue;
    LONG StartTime;  // calendar second of the last start
    LONG Elapsed;    // seconds of the completed run intervals
    double AddIn;
    LONG Running;  // 1 while running; any other value counts as stopped
    LONG WindowX;
    LONG WindowY;
    LONG WindowWidth;
    LONG WindowHeight;
    LONG ShowCommand;
    LONG LoggingOn;
    LONG AlwaysOnTop;
    LONG ResetLogOnReset;
    LONG CopySelection;  // 4 time, 8 cost, 16 add-in, 32 total, 0 total
    char Title[80];
    char LogFileName[300];
    char Task[200];
};
#pragma pack(pop)

#define TIMER_RECORD_SIZE 656
static_assert(sizeof(TimerRecord) == TIMER_RECORD_SIZE, "the record is its file image");
static_assert(std::endian::native == std::endian::little, "the image is little-endian");

#define COPY_TIME 4
#define COPY_COST 8
#define COPY_ADDIN 16
#define COPY_TOTAL 32

extern TimerRecord Timer;

void InitTimerRecord(void);
void ResetCounters(void);
WORD TickInterval(void);
BOOL IsRunning(void);
