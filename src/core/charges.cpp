#include "core/charges.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/timer_record.h"

namespace {
// Seconds per hour over cents per dollar, and cents per dollar, as single floats.
const float kSecondsPerCentHour = 36.0f;
const float kCentsPerDollar = 100.0f;

// Wide enough for any count of seconds times the seventeen digits of a double.
__extension__ typedef __int128 Int128;

LONG Wrap(uint32_t v) { return static_cast<LONG>(v); }

// The rate as the user typed it: the shortest decimal that reads back as the stored
// double (16.1, not 16.100000000000001), as digits times a power of ten.
struct DecimalRate {
    Int128 digits;
    int exponent;
};

bool RateAsDecimal(double rate, DecimalRate* decimal) {
    if (!std::isfinite(rate)) return false;
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, rate, std::chars_format::scientific);
    if (error != std::errc()) return false;
    const char* p = text;
    bool negative = *p == '-';
    if (negative) ++p;
    Int128 digits = 0;
    int fractionDigits = 0;
    bool inFraction = false;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.') {
            inFraction = true;
            continue;
        }
        digits = digits * 10 + (*p - '0');
        if (inFraction) ++fractionDigits;
    }
    int exponent = 0;
    if (p == end || std::from_chars(p + 1 + (p[1] == '+'), end, exponent).ec != std::errc()) return false;
    decimal->digits = negative ? -digits : digits;
    decimal->exponent = exponent - fractionDigits;
    return true;
}

// Whole cents of seconds x digits x 10^exponent / 36, rounded toward plus infinity, in
// integers; false where the numerator would not fit.
bool ExactCents(LONG seconds, DecimalRate rate, Int128* cents) {
    const Int128 limit = (static_cast<Int128>(1) << 126) / 10;  // times ten still fits
    Int128 numerator = static_cast<Int128>(seconds) * rate.digits;
    Int128 denominator = static_cast<Int128>(kSecondsPerCentHour);
    for (int e = rate.exponent; e > 0; --e) {
        if (numerator > limit || numerator < -limit) return false;
        numerator *= 10;
    }
    for (int e = rate.exponent; e < 0; ++e) {
        if (denominator > limit) {
            // The quotient lies strictly between -1 and 1.
            *cents = numerator > 0 ? 1 : 0;
            return true;
        }
        denominator *= 10;
    }
    Int128 quotient = numerator / denominator;  // truncated toward zero
    if (numerator % denominator != 0 && numerator > 0) ++quotient;
    *cents = quotient;
    return true;
}
}  // namespace

LONG CurrentSeconds(void) {
    if (!IsRunning()) return Timer.Elapsed;
    uint32_t now = static_cast<uint32_t>(GetCalendarTime());
    return Wrap(now - static_cast<uint32_t>(Timer.StartTime) + static_cast<uint32_t>(Timer.Elapsed));
}

// Any started cent is charged: the count of cents is rounded toward plus infinity.
// The cents come from the rate's decimal, so a rate of 16.10 bills an hour as 1610
// cents; only a rate or a product too large for that falls back to floating point.
double TimeCost(LONG seconds) {
    DecimalRate rate;
    Int128 cents;
    if (RateAsDecimal(Timer.HourlyRate, &rate) && ExactCents(seconds, rate, &cents))
        return static_cast<double>(cents) / kCentsPerDollar;
    long double product = static_cast<long double>(seconds) * Timer.HourlyRate;
    double floatCents = static_cast<double>(product / kSecondsPerCentHour);
    return std::ceil(floatCents) / kCentsPerDollar;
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

void StopTiming(void) { StopTimingAt(GetCalendarTime()); }

void StopTimingAt(LONG when) {
    Timer.Elapsed = Wrap(static_cast<uint32_t>(Timer.Elapsed) +
                         (static_cast<uint32_t>(when) - static_cast<uint32_t>(Timer.StartTime)));
    Timer.Running = 0;
}
