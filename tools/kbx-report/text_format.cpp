/*
 * Lays the report out as plain text: a table for each log and, with more than one log, a grand
 * total. TextReport first turns all figures into strings, then measures them, then writes, because
 * the widths are shared by the tables and must be known before the first line goes out. The last
 * row of a table is its total, and both the measuring and the writing recognise it by that
 * position.
 */
#include <algorithm>

#include "figures.h"
#include "formats.h"
#include "task_text.h"

namespace report {
namespace {

// The cells of one printed line, already formatted. In a total's row, `period` holds the label.
struct Row {
    std::string period, task, sessions, hours, amount;
};

void Pad(std::string& out, const std::string& text, std::size_t width, bool right) {
    // The min stops the unsigned subtraction from wrapping round when the text is wider than the
    // column; the fill is then 0. Width counts characters, so accented letters do not shift the
    // columns.
    std::size_t fill = width - std::min(width, Width(text));
    if (right) out.append(fill, ' ');
    out += text;
    if (!right) out.append(fill, ' ');
}

Row TotalRow(const char* label, const Totals& t) {
    return {label, "", std::to_string(t.sessions), Clock(t.seconds), Money(t.cents)};
}

}  // namespace

const char* PeriodHeading(Grouping by) {
    switch (by) {
        case Grouping::Day: return "Date";
        case Grouping::Week: return "Week";
        case Grouping::Month: return "Month";
        case Grouping::Task: break;
    }
    // Grouped by task there is no period column, so TextReport does not print this empty heading.
    return "";
}

std::string MarkTime(const Mark& m) {
    // The blank, the time and the closing NUL take 10 bytes, as ParseDate allows at most two
    // digits for each part.
    char clock[16];
    std::snprintf(clock, sizeof clock, " %02d:%02d:%02d", m.hour, m.minute, m.second);
    return DayText(m.date) + clock;
}

std::string TextReport(const std::vector<LogReport>& logs, Grouping by) {
    const bool periods = by != Grouping::Task;
    // One set of column widths for every table, so the totals line up too.
    Row heading{PeriodHeading(by), "Task", "Sessions", "Hours", "Amount"};
    std::vector<std::vector<Row>> tables;
    Totals grand;
    for (const LogReport& log : logs) {
        std::vector<Row>& rows = tables.emplace_back();
        // The map yields its rows sorted by period, then by task.
        for (const auto& [key, t] : log.rows)
            rows.push_back({key.first, Printable(key.second), std::to_string(t.sessions), Clock(t.seconds),
                            Money(t.cents)});
        // The total is added even when the log has no sessions, so each table has a last row.
        rows.push_back(TotalRow("Total", log.total));
        grand.Add(log.total);
    }
    Row grandRow = TotalRow("Grand total", grand);
    std::size_t widths[5] = {};
    auto measure = [&](const Row& r, bool total) {
        const std::string* cells[5] = {&r.period, &r.task, &r.sessions, &r.hours, &r.amount};
        // Must match the writing below: without periods the label is printed in the task column,
        // so it has to count towards that width.
        if (total && !periods) cells[1] = &r.period;
        for (int i = 0; i < 5; ++i) widths[i] = std::max(widths[i], Width(*cells[i]));
    };
    measure(heading, false);
    for (const auto& rows : tables)
        for (std::size_t i = 0; i < rows.size(); ++i) measure(rows[i], i + 1 == rows.size());
    // Measured only when it is printed, or its label would widen the column for a single log.
    if (logs.size() > 1) measure(grandRow, true);

    auto line = [&](std::string& out, const Row& r, bool total) {
        std::string text;
        if (periods) {
            Pad(text, r.period, widths[0], false);
            text += "  ";
            Pad(text, r.task, widths[1], false);
        } else {
            // Without periods the totals' label stands in the task column.
            Pad(text, total ? r.period : r.task, widths[1], false);
        }
        text += "  ";
        Pad(text, r.sessions, widths[2], true);
        text += "  ";
        Pad(text, r.hours, widths[3], true);
        text += "  ";
        Pad(text, r.amount, widths[4], true);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        out += text + "\n";
    };

    std::string out;
    for (std::size_t n = 0; n < logs.size(); ++n) {
        const LogReport& log = logs[n];
        if (n > 0) out += "\n";
        out += Printable(ToUtf8(log.path)) + "\n";
        line(out, heading, false);
        const auto& rows = tables[n];
        for (std::size_t i = 0; i < rows.size(); ++i) line(out, rows[i], i + 1 == rows.size());
        // Open sessions are in neither the rows nor the total, so they are listed below the table.
        for (const Mark& m : log.open)
            out += "Open, not counted: " + MarkTime(m) + (m.task.empty() ? "" : "  " + Printable(m.task)) + "\n";
        for (const Mark& m : log.resets) out += "Counters reset: " + MarkTime(m) + "\n";
    }
    if (logs.size() > 1) {
        out += "\n";
        line(out, grandRow, true);
    }
    return out;
}

}  // namespace report
