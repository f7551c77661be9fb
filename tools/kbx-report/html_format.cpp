#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "figures.h"
#include "formats.h"
#include "task_text.h"

namespace report {
namespace {

// Distinct colours; the parts of a bar are edged in white, so they stay apart in a grey print.
constexpr const char* kColours[] = {"#1f5fa8", "#e08a1e", "#2f9e5b", "#c23b3b", "#7b5ab6",
                                    "#8c5a3c", "#d65fa6", "#6b6b6b", "#a6a61f", "#1fa6b8"};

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

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// A step of 1, 2 or 5 times a power of ten that gives four to eight grid lines.
double GridStep(double top) {
    double step = std::pow(10.0, std::floor(std::log10(top / 5)));
    for (double f : {1.0, 2.0, 5.0, 10.0})
        if (top / (step * f) <= 8) return step * f;
    return step * 10;
}

std::string Chart(const LogReport& log, Grouping by, const std::map<std::string, std::size_t>& colourOf) {
    // Bars in period order, each stacked from its tasks in task order.
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, double>>>> bars;
    for (const auto& [key, t] : log.rows) {
        const std::string& label = by == Grouping::Task ? key.second : key.first;
        if (bars.empty() || bars.back().first != label) bars.push_back({label, {}});
        bars.back().second.push_back({key.second, std::max<double>(0, static_cast<double>(t.seconds) / 3600)});
    }
    if (bars.empty()) return "<p class=\"none\">No sessions.</p>\n";
    double top = 0;
    for (const auto& bar : bars) {
        double sum = 0;
        for (const auto& part : bar.second) sum += part.second;
        top = std::max(top, sum);
    }
    if (top <= 0) top = 1;
    const double step = GridStep(top);
    top = std::ceil(top / step) * step;

    const double left = 56, right = 16, plotTop = 16, plotHeight = 240;
    const double slot = std::clamp(720.0 / static_cast<double>(bars.size()), 6.0, 80.0);
    const bool slanted = slot < 80;  // a label as wide as a date no longer fits under its bar
    const double width = left + slot * static_cast<double>(bars.size()) + right;
    const double bottom = plotTop + plotHeight, height = bottom + (slanted ? 84 : 40);
    auto y = [&](double hours) { return bottom - hours / top * plotHeight; };

    std::string svg = "<svg class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"" +
                      Number(width) + "\" height=\"" + Number(height) + "\" viewBox=\"0 0 " + Number(width) + " " +
                      Number(height) + "\">\n<title>Hours per " +
                      (by == Grouping::Task ? std::string("task") : Escape(PeriodHeading(by))) + "</title>\n";
    for (double h = 0; h <= top + step / 2; h += step) {
        svg += "<line class=\"grid\" x1=\"" + Number(left) + "\" x2=\"" + Number(width - right) + "\" y1=\"" +
               Number(y(h)) + "\" y2=\"" + Number(y(h)) + "\"/>";
        svg += "<text class=\"axis\" x=\"" + Number(left - 6) + "\" y=\"" + Number(y(h) + 4) +
               "\" text-anchor=\"end\">" + (step < 1 ? Number(h) : std::to_string(std::lround(h))) + "</text>\n";
    }
    svg += "<text class=\"axis\" x=\"12\" y=\"" + Number(plotTop + plotHeight / 2) +
           "\" text-anchor=\"middle\" transform=\"rotate(-90 12 " + Number(plotTop + plotHeight / 2) +
           ")\">hours</text>\n";
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const double x = left + slot * static_cast<double>(i) + slot * 0.15, w = slot * 0.7;
        double base = 0;
        for (const auto& [task, hours] : bars[i].second) {
            if (hours <= 0) continue;
            svg += "<rect class=\"bar\" x=\"" + Number(x) + "\" y=\"" + Number(y(base + hours)) + "\" width=\"" +
                   Number(w) + "\" height=\"" + Number(y(base) - y(base + hours)) + "\" fill=\"" +
                   kColours[colourOf.at(task) % std::size(kColours)] + "\"><title>" + Escape(bars[i].first) +
                   (by == Grouping::Task ? "" : ", " + Escape(task.empty() ? "(no task)" : task)) + ": " +
                   Clock(std::llround(hours * 3600)) + "</title></rect>";
            base += hours;
        }
        const double cx = x + w / 2, ly = bottom + 16;
        svg += slanted ? "<text class=\"label\" x=\"" + Number(cx) + "\" y=\"" + Number(ly) +
                             "\" text-anchor=\"end\" transform=\"rotate(-45 " + Number(cx) + " " + Number(ly) + ")\">"
                       : "<text class=\"label\" x=\"" + Number(cx) + "\" y=\"" + Number(ly) +
                             "\" text-anchor=\"middle\">";
        svg += Escape(bars[i].first.empty() ? "(no task)" : bars[i].first) + "</text>\n";
    }
    svg += "<line class=\"axisline\" x1=\"" + Number(left) + "\" x2=\"" + Number(width - right) + "\" y1=\"" +
           Number(bottom) + "\" y2=\"" + Number(bottom) + "\"/>\n</svg>\n";

    std::string legend = "<ul class=\"legend\">";
    std::vector<std::string> tasks;
    for (const auto& [key, t] : log.rows)
        if (std::find(tasks.begin(), tasks.end(), key.second) == tasks.end()) tasks.push_back(key.second);
    std::sort(tasks.begin(), tasks.end());
    for (const std::string& task : tasks)
        legend += "<li><span class=\"swatch\" style=\"background:" +
                  std::string(kColours[colourOf.at(task) % std::size(kColours)]) + "\"></span>" +
                  Escape(task.empty() ? "(no task)" : task) + "</li>";
    return svg + legend + "</ul>\n";
}

std::string Table(const LogReport& log, Grouping by) {
    const bool periods = by != Grouping::Task;
    std::string out = "<table>\n<thead><tr>";
    if (periods) out += std::string("<th>") + PeriodHeading(by) + "</th>";
    out += "<th>Task</th><th class=\"n\">Sessions</th><th class=\"n\">Hours</th><th class=\"n\">Amount</th></tr></thead>\n<tbody>\n";
    for (const auto& [key, t] : log.rows) {
        out += "<tr>";
        if (periods) out += "<td>" + Escape(key.first) + "</td>";
        out += "<td>" + Escape(key.second) + "</td><td class=\"n\">" + std::to_string(t.sessions) +
               "</td><td class=\"n\">" + Clock(t.seconds) + "</td><td class=\"n\">" + Money(t.cents) + "</td></tr>\n";
    }
    out += "</tbody>\n<tfoot><tr><th" + std::string(periods ? " colspan=\"2\"" : "") +
           ">Total</th><th class=\"n\">" + std::to_string(log.total.sessions) + "</th><th class=\"n\">" +
           Clock(log.total.seconds) + "</th><th class=\"n\">" + Money(log.total.cents) + "</th></tr></tfoot>\n</table>\n";
    for (const Mark& m : log.open) {
        const std::string task = Escape(m.task);
        out += "<p class=\"mark\">Open, not counted: " + MarkTime(m) + (task.empty() ? "" : " " + task) + "</p>\n";
    }
    for (const Mark& m : log.resets) out += "<p class=\"mark\">Counters reset: " + MarkTime(m) + "</p>\n";
    return out;
}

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

}  // namespace

std::string HtmlReport(const std::vector<LogReport>& logs, Grouping by) {
    // A task has one colour in every chart of the page.
    std::map<std::string, std::size_t> colourOf;
    for (const LogReport& log : logs)
        for (const auto& [key, t] : log.rows) colourOf.emplace(key.second, 0);
    std::size_t next = 0;
    for (auto& [task, colour] : colourOf) colour = next++;

    std::string out =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
        "<title>Billable hours</title>\n<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n<h1>Billable hours</h1>\n";
    Totals grand;
    for (const LogReport& log : logs) {
        out += "<section>\n<h2>" + Escape(ToUtf8(log.path)) + "</h2>\n" + Chart(log, by, colourOf) + Table(log, by) +
               "</section>\n";
        grand.Add(log.total);
    }
    if (logs.size() > 1)
        out += "<p><strong>Grand total: " + std::to_string(grand.sessions) + " sessions, " + Clock(grand.seconds) +
               ", " + Money(grand.cents) + "</strong></p>\n";
    return out + "</body>\n</html>\n";
}

}  // namespace report
