#include "core/charges.h"

#include <cmath>
#include <cstdio>

#include "core/timer_record.h"

namespace {
// Seconds per hour over cents per dollar, and cents per dollar, as single floats.
const float kSecondsPerCentHour = 36.0f;
const float kCentsPerDollar = 100.0f;

LONG Wrap(uint32_t v) { return static_cast<LONG>(v); }
}  // namespace

LONG CurrentSeconds(void) {
    if (!IsRunning()) return Timer.Elapsed;
    uint32_t now = static_cast<uint32_t>(GetCalendarTime());
    return Wrap(now - static_cast<uint32_t>(Timer.StartTime) + static_cast<uint32_t>(Timer.Elapsed));
}

// Any started cent is charged: the count of cents is rounded toward plus infinity.
double TimeCost(LONG seconds) {
    long double product = static_cast<long double>(seconds) * Timer.HourlyRate;
    double cents = static_cast<double>(product / kSecondsPerCentHour);
    return std::ceil(cents) / kCentsPerDollar;
}

double TotalCharge(LONG seconds) { return TimeCost(seconds) + Timer.AddIn; }

int MoneyFieldWidth(double total) {
    if (total < 10.0) return 4;
    if (total < 100.0) return 5;
    if (total < 1000.0) return 6;
    return 7;
}

void FormatElapsed(LONG seconds, char* buffer, int size) {
    LONG minutes = seconds / 60;
    std::snprintf(buffer, static_cast<size_t>(size), "%02ld:%02ld:%02ld", static_cast<long>(minutes / 60),
                  static_cast<long>(minutes % 60), static_cast<long>(seconds % 60));
}

void FormatWindowAmount(char* buffer, int size, double amount, int width, BOOL addInSign) {
    std::snprintf(buffer, static_cast<size_t>(size), addInSign ? "+$%*.2lf" : "$%*.2lf", width, amount);
}

void FormatAmount(char* buffer, int size, double amount) {
    std::snprintf(buffer, static_cast<size_t>(size), "%6.2f", amount);
}

void FormatLogTotal(char* buffer, int size, double amount) {
    std::snprintf(buffer, static_cast<size_t>(size), "%3.2lf", amount);
}

void StartTiming(void) {
    if (Timer.AddIn == 0.0) Timer.AddIn = Timer.InitialValue;
    Timer.StartTime = GetCalendarTime();
    Timer.Running = 1;
}

void StopTiming(void) {
    uint32_t now = static_cast<uint32_t>(GetCalendarTime());
    Timer.Elapsed = Wrap(static_cast<uint32_t>(Timer.Elapsed) + (now - static_cast<uint32_t>(Timer.StartTime)));
    Timer.Running = 0;
}
