// The calendar clock, which tests may fix.
#include <ctime>
#include <optional>

#include "win16/automation.h"
#include "win16/kernel.h"

namespace {
std::optional<LONG> fixedClock;
}

LONG GetCalendarTime(void) {
    if (fixedClock) return *fixedClock;
    // The clock is a signed 32-bit count of seconds; past 2038 it wraps as the record does.
    return static_cast<LONG>(static_cast<uint32_t>(std::time(nullptr)));
}

namespace automation {
void SetClock(LONG seconds) { fixedClock = seconds; }
void AdvanceClock(LONG seconds) {
    fixedClock = static_cast<LONG>(static_cast<uint32_t>(GetCalendarTime()) + static_cast<uint32_t>(seconds));
}
void UseRealClock() { fixedClock.reset(); }
}  // namespace automation
