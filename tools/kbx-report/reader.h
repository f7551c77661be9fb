// Reads one log into its report: a pass forwards that reports the lines that are not
// log lines, then a pass backwards that dates each line from the one after it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "report.h"

namespace report {

// False when the log cannot be read; the reason is written to `messages`, as are the
// skipped lines and the warnings, each as PATH:LINE: what.
bool ReadLog(const std::string& path, const Options& options, LogReport& report, std::FILE* messages);

// The same for a log that several timers write, each with its own report.
bool ReadLog(const std::string& path, const Options& options, const std::vector<LogReport*>& reports,
             std::FILE* messages);

// A log's heading where no timer names it: its file name without folder and extension.
std::string LogName(const std::string& path);

}  // namespace report
