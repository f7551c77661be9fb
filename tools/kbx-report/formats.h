// The report in each of its forms, whole, from the logs' reports in the order given.
#pragma once

#include <string>
#include <vector>

#include "report.h"

namespace report {

std::string TextReport(const std::vector<LogReport>& logs, Grouping by);
std::string CsvReport(const std::vector<LogReport>& logs);
std::string JsonReport(const std::vector<LogReport>& logs);
std::string HtmlReport(const std::vector<LogReport>& logs, Grouping by);

// Shared by the forms.
const char* PeriodHeading(Grouping by);  // "Date", "Week", "Month", or empty
std::string MarkTime(const Mark& mark);  // 2026-12-20 09:15:00

}  // namespace report
