// The calendar clock, which a test's observer may fix.
#include <ctime>

#include "driver/observer.h"
#include "win16/kernel.h"

LONG GetCalendarTime(void) {
    if (const auto fixed = win16::driver::Observed().CalendarTime()) return *fixed;
    // The clock is a signed 32-bit count of seconds; past 2038 it wraps as the record does.
    return static_cast<LONG>(static_cast<uint32_t>(std::time(nullptr)));
}
