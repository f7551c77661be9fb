// The calendar clock, which a test's observer may fix.
#include <ctime>

#include "driver/observer.h"
#include "win16/kernel.h"

namespace {
// One clock for the seconds and the milliseconds within them, so that both move on at
// the same moment (time() may lag the precise clock by a few milliseconds).
timespec Now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}
}  // namespace

LONG GetCalendarTime(void) {
    if (const auto fixed = win16::driver::Observed().CalendarTime()) return *fixed;
    // The clock is a signed 32-bit count of seconds; past 2038 it wraps as the record does.
    return static_cast<LONG>(static_cast<uint32_t>(Now().tv_sec));
}

UINT GetCalendarMilliseconds(void) {
    if (const auto fixed = win16::driver::Observed().CalendarMilliseconds()) return *fixed;
    return static_cast<UINT>(Now().tv_nsec / 1000000);
}
