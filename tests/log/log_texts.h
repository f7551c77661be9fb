// Texts the log's tests share: a line as the timer writes it, and how the load
// question begins.
#pragma once

constexpr const char* kLogLine = "Stop\tTue Mar 01 14:05:09\t01:00:00\t$45.00\tDesign review\r\n";
constexpr const char* kQuestionStart = "This timer appends its activity log to\n";
