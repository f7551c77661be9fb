#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "calendar.h"

#include "figures.h"
#include "formats.h"
#include "task_text.h"

namespace report {
namespace {

// Distinct colours; the parts of a bar are edged in white, so they stay apart in a grey print.
constexpr const char* kColours[] = {"#1f5fa8", "#e08a1e", "#2f9e5b", "#c23b3b", "#7b5ab6",
                                    "#8c5a3c", "#d65fa6", "#6b6b6b", "#a6a61f", "#1fa6b8"};

}  // namespace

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

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// A step of 1, 2 or 5 times a power of ten, in whole units, that gives at most eight
// grid lines over TOP units.
double GridStep(double top) {
    for (double power = 1;; power *= 10)
        for (double f : {1.0, 2.0, 5.0})
            if (top / (f * power) <= 8) return f * power;
}

// The bars of the chart: the rows' periods, or where days are too many for the page,
// the weeks or months they fall in.
struct Bars {
    std::string per;  // "day", "week", "month", "task"
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, double>>>> bars;
};

Bars BarsOf(const LogReport& log, Grouping by) {
    std::map<std::string, std::map<std::string, double>> sums;  // label -> task -> hours
    auto collect = [&](auto labelOf) {
        sums.clear();
        for (const auto& [key, t] : log.rows)
            sums[labelOf(key)][key.second] += std::max<double>(0, static_cast<double>(t.billed) / 3600);
    };
    Bars out;
    if (by == Grouping::Task) {
        out.per = "task";
        collect([](const auto& key) { return key.second; });
    } else {
        out.per = by == Grouping::Day ? "day" : by == Grouping::Week ? "week" : "month";
        collect([](const auto& key) { return key.first; });
        // A day a bar as long as the bars stay wide enough to see, else a week, else a month.
        for (Grouping coarser : {Grouping::Week, Grouping::Month}) {
            if (by != Grouping::Day || sums.size() <= 62) break;
            out.per = coarser == Grouping::Week ? "week" : "month";
            collect([&](const auto& key) {
                Date date;
                return ParseDayText(key.first, date) ? PeriodOf(date, coarser) : key.first;
            });
        }
    }
    for (auto& [label, tasks] : sums) out.bars.push_back({label, {tasks.begin(), tasks.end()}});
    return out;
}

std::string Chart(const LogReport& log, Grouping by, const std::map<std::string, std::size_t>& colourOf) {
    // Bars in period order, each stacked from its tasks in task order.
    const Bars chart = BarsOf(log, by);
    const auto& bars = chart.bars;
    if (bars.empty()) return "<p class=\"none\">No sessions.</p>\n";
    double most = 0;
    for (const auto& bar : bars) {
        double sum = 0;
        for (const auto& part : bar.second) sum += part.second;
        most = std::max(most, sum);
    }
    // Under two hours the axis counts minutes, so its labels stay whole and distinct.
    const bool minutes = most < 2;
    const double unit = minutes ? 1.0 / 60 : 1.0;
    const double step = GridStep(std::max(most / unit, 1.0));
    const double top = std::max(std::ceil(most / unit / step), 1.0) * step * unit;

    const double left = 56, right = 16, plotTop = 16, plotHeight = 240;
    const double slot = std::clamp(720.0 / static_cast<double>(bars.size()), 6.0, 80.0);
    const double width = left + slot * static_cast<double>(bars.size()) + right;
    const double bottom = plotTop + plotHeight, height = bottom + 40;
    auto y = [&](double hours) { return bottom - hours / top * plotHeight; };
    // Every label as wide as the widest, 6.5 pixels a character at 11 pixels, and a gap:
    // only every `every`-th bar is labelled where they would touch.
    std::size_t longest = 1;
    for (const auto& bar : bars) longest = std::max(longest, Width(bar.first.empty() ? "(no task)" : bar.first));
    const std::size_t every = static_cast<std::size_t>(std::ceil((static_cast<double>(longest) * 6.5 + 10) / slot));

    std::string svg = "<svg class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"" +
                      Number(width) + "\" height=\"" + Number(height) + "\" viewBox=\"0 0 " + Number(width) + " " +
                      Number(height) + "\">\n<title>Hours per " + chart.per + "</title>\n";
    for (double v = 0; v * unit <= top + step * unit / 2; v += step) {
        const double h = v * unit;
        svg += "<line class=\"grid\" x1=\"" + Number(left) + "\" x2=\"" + Number(width - right) + "\" y1=\"" +
               Number(y(h)) + "\" y2=\"" + Number(y(h)) + "\"/>";
        svg += "<text class=\"axis\" x=\"" + Number(left - 6) + "\" y=\"" + Number(y(h) + 4) +
               "\" text-anchor=\"end\">" + std::to_string(std::llround(v)) + "</text>\n";
    }
    svg += "<text class=\"axis\" x=\"12\" y=\"" + Number(plotTop + plotHeight / 2) +
           "\" text-anchor=\"middle\" transform=\"rotate(-90 12 " + Number(plotTop + plotHeight / 2) + ")\">" +
           (minutes ? "minutes" : "hours") + "</text>\n";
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
        if (i % every != 0) continue;
        svg += "<text class=\"label\" x=\"" + Number(x + w / 2) + "\" y=\"" + Number(bottom + 16) +
               "\" text-anchor=\"middle\">" + Escape(bars[i].first.empty() ? "(no task)" : bars[i].first) +
               "</text>\n";
    }
    svg += "<line class=\"axisline\" x1=\"" + Number(left) + "\" x2=\"" + Number(width - right) + "\" y1=\"" +
           Number(bottom) + "\" y2=\"" + Number(bottom) + "\"/>\n</svg>\n";

    std::string legend = "<ul class=\"legend\">";
    if (chart.per != "task" && chart.per != (by == Grouping::Day ? "day" : by == Grouping::Week ? "week" : "month"))
        legend += "<li>A bar a " + chart.per + "</li>";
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
    out += "</tbody>\n<tfoot><tr><th" + std::string(periods ? " colspan=\"2\"" : "") + ">Total</th>" +
           figures(log.total, "th") + "</tr></tfoot>\n</table>\n";
    for (const Mark& m : log.open)
        out += "<p class=\"mark\">Open, not counted: " + MarkTime(m) + (m.task.empty() ? "" : " " + Escape(m.task)) +
               "</p>\n";
    for (const Mark& m : log.resets) out += "<p class=\"mark\">Counters reset: " + MarkTime(m) + "</p>\n";
    for (const Ambiguity& a : log.ambiguous)
        out += "<p class=\"mark\">Ambiguous, not counted: " + MarkTime(a.first) + ", lines " +
               std::to_string(a.starts.front()) + " to " + std::to_string(a.ends.back()) + "</p>\n";
    return out;
}

}  // namespace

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

std::string HtmlReport(const std::vector<LogReport>& logs, const View& view) {
    const bool rated = Rated(logs);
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
        out += "<section>\n<h2>" + Escape(ToUtf8(log.heading.empty() ? log.path : log.heading)) + "</h2>\n";
        if (log.timer)
            out += "<p class=\"mark\">Rate " + Escape(Money(TimeCents(3600, log.timer->rate), view.numbers)) +
                   " an hour, log " + Escape(ToUtf8(log.path)) + "</p>\n";
        out += Chart(log, view.by, colourOf) + Table(log, view, rated) + "</section>\n";
        grand.Add(log.total);
    }
    if (logs.size() > 1)
        out += "<p><strong>Grand total: " + std::to_string(grand.sessions) + " sessions, " + Clock(grand.billed) +
               ", " + Escape(Money(grand.cents, view.numbers)) + "</strong></p>\n";
    return out + "</body>\n</html>\n";
}

}  // namespace report
