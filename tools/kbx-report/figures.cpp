#include "figures.h"

#include <cinttypes>
#include <cstdio>

namespace report {
namespace {

// A count in hundredths as D.DD.
std::string Hundredths(std::int64_t value) {
    char text[32];
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::snprintf(text, sizeof text, "%s%" PRIu64 ".%02" PRIu64, value < 0 ? "-" : "", magnitude / 100, magnitude % 100);
    return text;
}

}  // namespace

std::string Money(std::int64_t cents) { return Hundredths(cents); }

std::string Clock(std::int64_t seconds) {
    char text[40];
    std::uint64_t s = seconds < 0 ? 0 - static_cast<std::uint64_t>(seconds) : static_cast<std::uint64_t>(seconds);
    std::snprintf(text, sizeof text, "%s%" PRIu64 ":%02" PRIu64 ":%02" PRIu64, seconds < 0 ? "-" : "", s / 3600,
                  s / 60 % 60, s % 60);
    return text;
}

std::string Hours(std::int64_t seconds) {
    // Half a hundredth of an hour is 18 seconds; halves round away from zero.
    std::int64_t hundredths = seconds < 0 ? -((-seconds * 100 + 1800) / 3600) : (seconds * 100 + 1800) / 3600;
    return Hundredths(hundredths);
}

}  // namespace report
