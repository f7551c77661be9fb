/*
 * Turns seconds and cents into the report's text, and seconds into cents. Amounts and hours become
 * whole hundredths split by integer division, so no floating point error shows in them; the
 * overloads for a locale start from that plain text and change only separators and symbol.
 * TimeCents alone takes a floating point rate, and works in integers where they suffice.
 */
#include "figures.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <clocale>
#include <cstdio>
#include <limits>

namespace report {
namespace {

// A count in hundredths as D.DD.
std::string Hundredths(std::int64_t value) {
    char text[32];
    // Negating as unsigned also holds for the lowest int64, which has no positive counterpart. The
    // sign is written apart, as -5 / 100 would lose it: -5 gives -0.05.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::snprintf(text, sizeof text, "%s%" PRIu64 ".%02" PRIu64, value < 0 ? "-" : "", magnitude / 100, magnitude % 100);
    return text;
}

// D.DD written with the form's point, and its thousands separator between groups of three.
std::string Localized(const std::string& plain, const std::string& point, const std::string& thousands) {
    const std::size_t dot = plain.find('.');
    const std::size_t first = plain[0] == '-' ? 1 : 0;
    std::string out = plain.substr(0, first);
    for (std::size_t i = first; i < dot; ++i) {
        // In 1234.50 the point is at 4, so a separator goes before index 1, with three digits
        // left. The first test keeps -123.45 from gaining one after its sign.
        if (i > first && (dot - i) % 3 == 0) out += thousands;
        out += plain[i];
    }
    return out + point + plain.substr(dot + 1);
}

}  // namespace

std::string Money(std::int64_t cents) { return Hundredths(cents); }

std::string Money(std::int64_t cents, const NumberForm& form) {
    std::string figure = Localized(Hundredths(cents), form.moneyPoint, form.moneyThousands);
    if (form.symbol.empty()) return figure;
    const std::string gap = form.symbolSpaced ? "\u00a0" : "";
    return form.symbolFirst ? form.symbol + gap + figure : figure + gap + form.symbol;
}

std::string Hours(std::int64_t seconds, const NumberForm& form) {
    return Localized(Hours(seconds), form.point, form.thousands);
}

NumberForm LocaleForm() {
    const std::lconv* c = std::localeconv();
    NumberForm form;
    // An empty point, as the C locale has for money, keeps the form's default. The strings are
    // copied because a later localeconv call may overwrite them.
    if (*c->decimal_point) form.point = c->decimal_point;
    form.thousands = c->thousands_sep;
    if (*c->mon_decimal_point) form.moneyPoint = c->mon_decimal_point;
    form.moneyThousands = c->mon_thousands_sep;
    form.symbol = c->currency_symbol;
    form.symbolFirst = c->p_cs_precedes == 1;
    form.symbolSpaced = c->p_sep_by_space == 1;
    return form;
}

std::string Clock(std::int64_t seconds) {
    char text[40];
    std::uint64_t s = seconds < 0 ? 0 - static_cast<std::uint64_t>(seconds) : static_cast<std::uint64_t>(seconds);
    std::snprintf(text, sizeof text, "%s%" PRIu64 ":%02" PRIu64 ":%02" PRIu64, seconds < 0 ? "-" : "", s / 3600,
                  s / 60 % 60, s % 60);
    return text;
}

// 18 seconds give (1800 + 1800) / 3600 = 1, so 0.01, and 17 give 0.00.
std::string Hours(std::int64_t seconds) {
    // Half a hundredth of an hour is 18 seconds; halves round away from zero.
    std::int64_t hundredths = seconds < 0 ? -((-seconds * 100 + 1800) / 3600) : (seconds * 100 + 1800) / 3600;
    return Hundredths(hundredths);
}

// 16.10 prints as 1.61e+01, so digits is 161 and the exponent 1 - 2 = -1. For 3600 seconds that is
// 579600 / 360 = 1610 cents, where a double a hair too high could charge one more.
std::int64_t TimeCents(std::int64_t seconds, double rate) {
    __extension__ typedef __int128 Wide;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, rate, std::chars_format::scientific);
    Wide digits = 0;
    int exponent = 0, fraction = 0;
    bool exact = std::isfinite(rate) && error == std::errc();
    const char* p = text + (exact && text[0] == '-');
    for (bool inFraction = false; exact && p < end && *p != 'e'; ++p) {
        if (*p == '.') {
            inFraction = true;
            continue;
        }
        digits = digits * 10 + (*p - '0');
        fraction += inFraction;
    }
    if (exact) exact = p < end && std::from_chars(p + 1 + (p[1] == '+'), end, exponent).ec == std::errc();
    exponent -= fraction;
    if (text[0] == '-') digits = -digits;
    // seconds x digits x 10^exponent / 36, any started cent charged.
    Wide numerator = static_cast<Wide>(seconds) * digits, denominator = 36;
    for (; exact && exponent > 0; --exponent) {
        // Tested before multiplying, so the product still fits in 128 bits.
        exact = numerator < (Wide{1} << 120) && numerator > -(Wide{1} << 120);
        numerator *= 10;
    }
    for (; exact && exponent < 0; ++exponent) {
        exact = denominator < (Wide{1} << 120);
        denominator *= 10;
    }
    if (exact) {
        Wide cents = numerator / denominator;
        // Division cuts toward zero, which is already up for a negative amount. One second at
        // 16.10 is 161 / 360, 0 with a remainder, so 1 cent.
        if (numerator % denominator != 0 && numerator > 0) ++cents;
        if (cents <= kMax && cents >= -kMax) return static_cast<std::int64_t>(cents);
    }
    // Reached when the rate is not finite or a number outgrows the integers. NaN gives 0 and the
    // rest is held within kMax, since casting a value out of range is undefined.
    const long double cents = std::ceil(static_cast<long double>(seconds) * rate / 36.0L);
    if (!(cents == cents)) return 0;
    return cents >= static_cast<long double>(kMax) ? kMax : cents <= -static_cast<long double>(kMax) ? -kMax
                                                                                                   : static_cast<std::int64_t>(cents);
}

std::int64_t RoundUp(std::int64_t seconds, int minutes) {
    if (minutes <= 0 || seconds <= 0) return seconds;
    const std::int64_t unit = std::int64_t{minutes} * 60;
    const std::int64_t whole = seconds / unit + (seconds % unit != 0);
    // 901 seconds at 15 minutes make 1 + 1 = 2 units, 1800 seconds; 900 stay 900. Where the
    // product would overflow, the time comes back unrounded.
    return whole > std::numeric_limits<std::int64_t>::max() / unit ? seconds : whole * unit;
}

}  // namespace report
