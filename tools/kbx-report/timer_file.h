// A timer file as the report reads it: its title, its rate, its log and its figures.
// The file is only read; what it names is never written.
#pragma once

#include <string>

#include "report.h"

namespace report {

constexpr std::size_t kTimerRecordSize = 656;

// Whether PATH is named as a timer file is: it ends in .kbx, in any case.
bool IsTimerFileName(const std::string& path);

// Reads the timer file at PATH into a report waiting for its log: the heading is the
// title (the file's name where it has none), the path is the log it names, made
// absolute from the timer file's folder where it is relative. False with the reason in
// `error` when the file cannot be read, is not a timer file or names no log.
bool ReadTimerFile(const std::string& path, LogReport& report, std::string& error);

}  // namespace report
