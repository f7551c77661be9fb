#include "core/timer_record.h"

#include <cstring>

TimerRecord Timer;

void InitTimerRecord(void) {
    std::memset(&Timer, 0, sizeof Timer);
    Timer.Frequency = 100;
    Timer.Title[0] = '\0';
    Timer.HourlyRate = 0.0;
    Timer.InitialValue = 0.0;
    ResetCounters();
}

void ResetCounters(void) {
    Timer.StartTime = 0;
    Timer.Elapsed = 0;
    Timer.AddIn = 0.0;
    Timer.Running = 0;
}

// The timer service takes a 16-bit interval: ten times Frequency, low 16 bits.
WORD TickInterval(void) { return static_cast<WORD>(static_cast<uint32_t>(Timer.Frequency) * 10u); }

BOOL IsRunning(void) { return Timer.Running == 1; }
