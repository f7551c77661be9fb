// The text forms of a report's figures.
#pragma once

#include <cstdint>
#include <string>

namespace report {

// How the reader's locale writes numbers: the point and thousands of LC_NUMERIC for
// hours, those of LC_MONETARY and its currency symbol for amounts. The C locale's form
// is the machine's: a point, no grouping, no symbol.
struct NumberForm {
    std::string point = ".", thousands;
    std::string moneyPoint = ".", moneyThousands;
    std::string symbol;
    bool symbolFirst = false, symbolSpaced = false;
};

// The current locale's form; --currency may then replace the symbol.
NumberForm LocaleForm();

std::string Money(std::int64_t cents);      // 1234.50, -0.05
std::string Money(std::int64_t cents, const NumberForm& form);     // 1.234,50 €, $1,234.50
std::string Hours(std::int64_t seconds, const NumberForm& form);   // 1,03
std::string Clock(std::int64_t seconds);    // 1:02:05, the hours not limited
std::string Hours(std::int64_t seconds);    // 1.03, to the nearest hundredth

// The cost of SECONDS at RATE an hour in cents, any started cent charged, as the timer
// reckons it: from the rate's shortest decimal, so 16.10 an hour is 1610 cents.
std::int64_t TimeCents(std::int64_t seconds, double rate);

// SECONDS rounded up to a multiple of MINUTES; as they are for 0 minutes.
std::int64_t RoundUp(std::int64_t seconds, int minutes);

}  // namespace report
