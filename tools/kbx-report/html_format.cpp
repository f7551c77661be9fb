/*
 * Builds a report's web page as one string: a section per log with a chart, a table and notes on
 * open, reset and ambiguous marks, then a grand total if there are several logs. HtmlReport lays
 * out each chart with one colour map for all logs and passes it to the markup function it is
 * given, while Table writes the figures. Raw bytes such as paths go through ToUtf8 before Escape,
 * which takes UTF-8. Escape and the style sheet also serve the invoice page.
 */
#include <cstdio>
#include <map>

#include "chart.h"
#include "figures.h"
#include "formats.h"
#include "task_text.h"

namespace report {

// Printable runs first over the whole text, then the four characters are replaced, so R&D becomes
// R&amp;D. Working byte by byte keeps UTF-8 intact, as the bytes of a multi-byte character are
// never equal to these. The apostrophe passes unchanged, so an attribute filled from here needs
// double quotes.
std::string Escape(const std::string& utf8) {
    std::string out;
    for (char c : Printable(utf8)) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

namespace {

// The decimal sign follows LC_NUMERIC, which main sets to "C" for this. With a comma, 12.5 would
// become 12,5, which SVG reads as two numbers.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// The period, Billed and Add-ins columns are optional, and head, body and foot must test the same
// conditions or the columns no longer line up. `rated` is decided over all logs, so a log without
// a timer keeps the Add-ins column with empty cells.
std::string Table(const LogReport& log, const View& view, bool rated) {
    const bool periods = view.by != Grouping::Task;
    const NumberForm& form = view.numbers;
    std::string out = "<table>\n<thead><tr>";
    if (periods) out += std::string("<th>") + PeriodHeading(view.by) + "</th>";
    out += "<th>Task</th><th class=\"n\">Sessions</th><th class=\"n\">Time</th>";
    if (view.rounded) out += "<th class=\"n\">Billed</th>";
    out += "<th class=\"n\">Hours</th>";
    if (rated) out += "<th class=\"n\">Add-ins</th>";
    out += "<th class=\"n\">Amount</th></tr></thead>\n<tbody>\n";
    // Body and foot share this, with "td" or "th" as the cell, so both get the same columns. Hours
    // are worked out from the billed seconds, while the Time column shows the measured ones.
    auto figures = [&](const Totals& t, const char* cell) {
        std::string open = std::string("<") + cell + " class=\"n\">", close = std::string("</") + cell + ">";
        std::string f = open + std::to_string(t.sessions) + close + open + Clock(t.seconds) + close;
        if (view.rounded) f += open + Clock(t.billed) + close;
        f += open + Hours(t.billed, form) + close;
        if (rated) f += open + (log.timer ? Escape(Money(t.addIns, form)) : "") + close;
        return f + open + Escape(Money(t.cents, form)) + close;
    };
    for (const auto& [key, t] : log.rows) {
        out += "<tr>";
        if (periods) out += "<td>" + Escape(key.first) + "</td>";
        out += "<td>" + Escape(key.second) + "</td>" + figures(t, "td") + "</tr>\n";
    }
    // With periods there are two leading columns, so Total spans both. Otherwise the sums would
    // stand one column too far left.
    out += "</tbody>\n<tfoot><tr><th" + std::string(periods ? " colspan=\"2\"" : "") + ">Total</th>" +
           figures(log.total, "th") + "</tr></tfoot>\n</table>\n";
    for (const Mark& m : log.open) {
        const std::string task = Escape(m.task);
        out += "<p class=\"mark\">Open, not counted: " + MarkTime(m) + (task.empty() ? "" : " " + task) + "</p>\n";
    }
    for (const Mark& m : log.resets) out += "<p class=\"mark\">Counters reset: " + MarkTime(m) + "</p>\n";
    for (const Ambiguity& a : log.ambiguous)
        out += "<p class=\"mark\">Ambiguous, not counted: " + MarkTime(a.first) + ", lines " +
               std::to_string(a.starts.front()) + " to " + std::to_string(a.ends.back()) + "</p>\n";
    return out;
}

}  // namespace

std::string Svg(const Chart& chart) {
    if (chart.bars.empty()) return "<p class=\"none\">No sessions.</p>\n";
    // The viewBox equals the nominal size, so chart coordinates are pixels until the style sheet
    // scales the drawing down to a narrow page.
    std::string svg = "<svg class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"" +
                      Number(chart.width) + "\" height=\"" + Number(chart.height) + "\" viewBox=\"0 0 " +
                      Number(chart.width) + " " + Number(chart.height) + "\">\n<title>" + chart.title + "</title>\n";
    for (const ChartLine& l : chart.lines)
        svg += std::string("<line class=\"") + (l.axis ? "axisline" : "grid") + "\" x1=\"" + Number(l.x1) +
               "\" x2=\"" + Number(l.x2) + "\" y1=\"" + Number(l.y1) + "\" y2=\"" + Number(l.y2) + "\"/>\n";
    for (const ChartBar& b : chart.bars)
        svg += "<rect class=\"bar\" x=\"" + Number(b.x) + "\" y=\"" + Number(b.y) + "\" width=\"" + Number(b.width) +
               "\" height=\"" + Number(b.height) + "\" fill=\"" + b.colour + "\"><title>" + Escape(b.title) +
               "</title></rect>";
    // A vertical text is turned about its own x and y, so that point remains its anchor.
    for (const ChartText& t : chart.texts) {
        const char* anchor = t.anchor == ChartText::Start ? "start" : t.anchor == ChartText::Middle ? "middle" : "end";
        svg += std::string("<text class=\"") + (t.vertical || t.anchor == ChartText::End ? "axis" : "label") +
               "\" x=\"" + Number(t.x) + "\" y=\"" + Number(t.y) + "\" text-anchor=\"" + anchor + "\"" +
               (t.vertical ? " transform=\"rotate(-90 " + Number(t.x) + " " + Number(t.y) + ")\"" : "") + ">" +
               Escape(t.text) + "</text>\n";
    }
    svg += "</svg>\n<ul class=\"legend\">";
    if (!chart.grouped.empty()) svg += "<li>" + chart.grouped + "</li>";
    for (const auto& [colour, task] : chart.legend)
        svg += "<li><span class=\"swatch\" style=\"background:" + std::string(colour) + "\"></span>" + Escape(task) +
               "</li>";
    return svg + "</ul>\n";
}

// Must stay inline, since the page's policy blocks style sheets loaded from elsewhere. The class
// names are those written by Table and Svg, so rename them together. The print rule asks browsers
// to keep the colours of bars and swatches.
const char kStyle[] =
    "body{font-family:'Liberation Sans',Arial,sans-serif;color:#111;background:#fff;margin:2em;max-width:60em}"
    "h1{font-size:1.4em}h2{font-size:1.1em;margin-top:2em;word-break:break-all}"
    "table{border-collapse:collapse;margin:1em 0}th,td{padding:.2em .8em;border-bottom:1px solid #ccc;text-align:left}"
    "td.n,th.n{text-align:right;font-variant-numeric:tabular-nums}tfoot th{border-top:2px solid #111}"
    ".chart{max-width:100%;height:auto;display:block}.grid{stroke:#ddd;stroke-width:1}.bar{stroke:#fff;stroke-width:1}"
    ".axisline{stroke:#111;stroke-width:1}.axis,.label{font-size:11px;fill:#333}"
    ".legend{list-style:none;padding:0;display:flex;flex-wrap:wrap;gap:.4em 1.2em;font-size:.9em}"
    ".swatch{display:inline-block;width:.9em;height:.9em;margin-right:.4em;vertical-align:-.1em;border:1px solid #111}"
    ".mark{margin:.2em 0;font-size:.9em}"
    "@media print{body{margin:0}section{break-inside:avoid}*{-webkit-print-color-adjust:exact;print-color-adjust:exact}}";

std::string HtmlReport(const std::vector<LogReport>& logs, const View& view, const ChartMarkup& markup) {
    const bool rated = Rated(logs);
    // Taken over all logs, so a task has the same colour in every section's chart.
    const std::map<std::string, std::size_t> colourOf = TaskColours(logs);

    std::string out =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
        "<title>Billable hours</title>\n<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n<h1>Billable hours</h1>\n";
    Totals grand;
    for (const LogReport& log : logs) {
        out += "<section>\n<h2>" + Escape(ToUtf8(log.heading.empty() ? log.path : log.heading)) + "</h2>\n";
        // The rate is shown as the amount for 3600 seconds, one hour.
        if (log.timer)
            out += "<p class=\"mark\">Rate " + Escape(Money(TimeCents(3600, log.timer->rate), view.numbers)) +
                   " an hour, log " + Escape(ToUtf8(log.path)) + "</p>\n";
        out += markup(LayOutChart(log, view.by, colourOf)) + Table(log, view, rated) + "</section>\n";
        grand.Add(log.total);
    }
    // With a single log the table's foot already gives these sums. The time here is the billed
    // time.
    if (logs.size() > 1)
        out += "<p><strong>Grand total: " + std::to_string(grand.sessions) + " sessions, " + Clock(grand.billed) +
               ", " + Escape(Money(grand.cents, view.numbers)) + "</strong></p>\n";
    return out + "</body>\n</html>\n";
}

}  // namespace report
