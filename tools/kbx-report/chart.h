// The chart of a report's hours: bars, grid and labels placed once, for the web page's
// SVG and the PDF's drawing alike. Units are CSS pixels.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "report.h"

namespace report {

struct ChartLine {
    double x1, y1, x2, y2;
    bool axis;  // the base line, else a grid line
};

struct ChartBar {
    double x, y, width, height;
    const char* colour;
    std::string title;  // what the bar's part is: "2026-12-14, Design: 1:30:00"
};

struct ChartText {
    enum Anchor { Start, Middle, End };
    double x, y;  // of the baseline, at the anchor
    Anchor anchor;
    bool vertical;  // turned a quarter left around its anchor
    std::string text;
};

struct Chart {
    double width = 0, height = 0;
    std::string title;    // "Hours per day"
    std::string grouped;  // "A bar a week" where days were too many, else empty
    std::vector<ChartLine> lines;
    std::vector<ChartBar> bars;
    std::vector<ChartText> texts;                                // 11 pixels high
    std::vector<std::pair<const char*, std::string>> legend;     // colour, task
};

// A task has one colour in every chart of a page: its place among all the page's tasks.
std::map<std::string, std::size_t> TaskColours(const std::vector<LogReport>& logs);

// The chart of LOG's billed hours, empty (no bars) when it has no sessions.
Chart LayOutChart(const LogReport& log, Grouping by, const std::map<std::string, std::size_t>& colourOf);

}  // namespace report
