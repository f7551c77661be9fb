// The report in each of its forms, whole, from the reports in the order given.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "chart.h"
#include "figures.h"
#include "invoice.h"
#include "output.h"
#include "report.h"

namespace report {

// What the forms for people show beside the figures.
struct View {
    Grouping by = Grouping::Day;
    bool rounded = false;  // billed time rounded up: shown beside the time worked
    NumberForm numbers;    // the locale's, for text and HTML; CSV and JSON keep the machine's
    std::optional<Date> from, to;  // the dates asked for, which an invoice's period is
};

std::string TextReport(const std::vector<LogReport>& logs, const View& view);
// The same, a row at a time, each row handed to OUT as it is made.
void TextReport(const std::vector<LogReport>& logs, const View& view, const Sink& out);
std::string CsvReport(const std::vector<LogReport>& logs);
std::string JsonReport(const std::vector<LogReport>& logs, const View& view);
// The markup of a chart on the page: an SVG image and its legend, unless told otherwise.
using ChartMarkup = std::function<std::string(const Chart&)>;
std::string Svg(const Chart& chart);
std::string HtmlReport(const std::vector<LogReport>& logs, const View& view, const ChartMarkup& markup = Svg);
// The web page as an invoice for the sessions of LOGS.
std::string InvoiceHtml(const std::vector<LogReport>& logs, const View& view, const Invoice& invoice);

// Shared by the forms.
const char* PeriodHeading(Grouping by);  // "Date", "Week", "Month", or empty
std::string MarkTime(const Mark& mark);  // 2026-12-20 09:15:00
bool Rated(const std::vector<LogReport>& logs);  // a rate is known for one of them at least

std::string Escape(const std::string& utf8);  // printable, for HTML text and attributes
extern const char kStyle[];                    // the web page's style sheet

// Text cut to at most `limit` characters, the last of them "…" where it was longer.
std::string Cut(const std::string& utf8, std::size_t limit);

}  // namespace report
