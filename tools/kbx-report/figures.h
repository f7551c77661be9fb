// The text forms of a report's figures.
#pragma once

#include <cstdint>
#include <string>

namespace report {

std::string Money(std::int64_t cents);      // 1234.50, -0.05
std::string Clock(std::int64_t seconds);    // 1:02:05, the hours not limited
std::string Hours(std::int64_t seconds);    // 1.03, to the nearest hundredth

}  // namespace report
