#include "chart.h"

#include <algorithm>
#include <cmath>

#include "calendar.h"
#include "figures.h"
#include "task_text.h"

namespace report {
namespace {

// Distinct colours; the parts of a bar are edged in white, so they stay apart in a grey print.
constexpr const char* kColours[] = {"#1f5fa8", "#e08a1e", "#2f9e5b", "#c23b3b", "#7b5ab6",
                                    "#8c5a3c", "#d65fa6", "#6b6b6b", "#a6a61f", "#1fa6b8"};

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

const char* ColourOf(const std::map<std::string, std::size_t>& colourOf, const std::string& task) {
    return kColours[colourOf.at(task) % std::size(kColours)];
}

}  // namespace

std::map<std::string, std::size_t> TaskColours(const std::vector<LogReport>& logs) {
    std::map<std::string, std::size_t> colourOf;
    for (const LogReport& log : logs)
        for (const auto& [key, t] : log.rows) colourOf.emplace(key.second, 0);
    std::size_t next = 0;
    for (auto& [task, colour] : colourOf) colour = next++;
    return colourOf;
}

Chart LayOutChart(const LogReport& log, Grouping by, const std::map<std::string, std::size_t>& colourOf) {
    // Bars in period order, each stacked from its tasks in task order.
    const Bars grouped = BarsOf(log, by);
    const auto& bars = grouped.bars;
    Chart chart;
    chart.title = "Hours per " + grouped.per;
    if (bars.empty()) return chart;
    if (grouped.per != "task" && grouped.per != (by == Grouping::Day ? "day" : by == Grouping::Week ? "week" : "month"))
        chart.grouped = "A bar a " + grouped.per;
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
    chart.width = left + slot * static_cast<double>(bars.size()) + right;
    const double bottom = plotTop + plotHeight;
    chart.height = bottom + 40;
    auto y = [&](double hours) { return bottom - hours / top * plotHeight; };
    // Every label as wide as the widest, 6.5 pixels a character at 11 pixels, and a gap:
    // only every `every`-th bar is labelled where they would touch.
    std::size_t longest = 1;
    for (const auto& bar : bars) longest = std::max(longest, Width(bar.first.empty() ? "(no task)" : bar.first));
    const std::size_t every = static_cast<std::size_t>(std::ceil((static_cast<double>(longest) * 6.5 + 10) / slot));

    for (double v = 0; v * unit <= top + step * unit / 2; v += step) {
        const double h = v * unit;
        chart.lines.push_back({left, y(h), chart.width - right, y(h), false});
        chart.texts.push_back({left - 6, y(h) + 4, ChartText::End, false, std::to_string(std::llround(v))});
    }
    chart.texts.push_back({12, plotTop + plotHeight / 2, ChartText::Middle, true, minutes ? "minutes" : "hours"});
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const double x = left + slot * static_cast<double>(i) + slot * 0.15, w = slot * 0.7;
        double base = 0;
        for (const auto& [task, hours] : bars[i].second) {
            if (hours <= 0) continue;
            chart.bars.push_back({x, y(base + hours), w, y(base) - y(base + hours), ColourOf(colourOf, task),
                                  bars[i].first + (by == Grouping::Task ? "" : ", " + (task.empty() ? "(no task)" : task)) +
                                      ": " + Clock(std::llround(hours * 3600))});
            base += hours;
        }
        if (i % every == 0)
            chart.texts.push_back(
                {x + w / 2, bottom + 16, ChartText::Middle, false, bars[i].first.empty() ? "(no task)" : bars[i].first});
    }
    chart.lines.push_back({left, bottom, chart.width - right, bottom, true});

    std::vector<std::string> tasks;
    for (const auto& [key, t] : log.rows)
        if (std::find(tasks.begin(), tasks.end(), key.second) == tasks.end()) tasks.push_back(key.second);
    std::sort(tasks.begin(), tasks.end());
    for (const std::string& task : tasks) chart.legend.emplace_back(ColourOf(colourOf, task), task.empty() ? "(no task)" : task);
    return chart;
}

}  // namespace report
