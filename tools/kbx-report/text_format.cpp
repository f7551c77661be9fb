/*
 * Writes the report as aligned text, piece by piece, to a sink. The logs are walked twice, first
 * to find the widest cell of each column over all tables, then to print with those widths; both
 * walks build their rows through the same lambdas, so measured and printed cells agree. Each log
 * gives a heading, its rows, a total and its marks, and a grand total follows when there is more
 * than one log.
 */
#include <algorithm>
#include <array>

#include "figures.h"
#include "formats.h"
#include "task_text.h"

namespace report {
namespace {

constexpr std::size_t kTaskColumn = 60;

struct Row {
    std::string period, task, sessions, time, billed, hours, addIns, amount;
};

void Pad(std::string& out, const std::string& text, std::size_t width, bool right) {
    // The min keeps the unsigned subtraction from wrapping when the text is wider than its column;
    // such a text goes out whole, with no fill.
    std::size_t fill = width - std::min(width, Width(text));
    if (right) out.append(fill, ' ');
    out += text;
    if (!right) out.append(fill, ' ');
}

}  // namespace

const char* PeriodHeading(Grouping by) {
    switch (by) {
        case Grouping::Day: return "Date";
        case Grouping::Week: return "Week";
        case Grouping::Month: return "Month";
        case Grouping::Task: break;
    }
    return "";
}

std::string MarkTime(const Mark& m) {
    char clock[16];
    std::snprintf(clock, sizeof clock, " %02d:%02d:%02d", m.hour, m.minute, m.second);
    return DayText(m.date) + clock;
}

bool Rated(const std::vector<LogReport>& logs) {
    return std::any_of(logs.begin(), logs.end(), [](const LogReport& l) { return l.timer.has_value(); });
}

std::string Cut(const std::string& utf8, std::size_t limit) {
    if (Width(utf8) <= limit) return utf8;
    // Only bytes that begin a character are counted, and the loop stops on the limit-th one, so
    // the cut falls between characters and leaves room for the ellipsis: "abcdef" at limit 4 stops
    // at d and gives abc and the ellipsis.
    std::size_t count = 0, at = 0;
    for (; at < utf8.size(); ++at)
        if ((static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80 && ++count == limit) break;
    return utf8.substr(0, at) + "\u2026";
}

void TextReport(const std::vector<LogReport>& logs, const View& view, const Sink& out) {
    const bool periods = view.by != Grouping::Task, rated = Rated(logs);
    const NumberForm& form = view.numbers;
    // Without a timer the rate is unknown, so the add-ins cell stays empty instead of showing a
    // sum.
    auto rowOf = [&](std::string period, std::string task, const Totals& t, bool hasRate) {
        return Row{std::move(period), std::move(task), std::to_string(t.sessions), Clock(t.seconds), Clock(t.billed),
                   Hours(t.billed, form), hasRate ? Money(t.addIns, form) : "", Money(t.cents, form)};
    };
    auto rowAt = [&](const LogReport& log, const std::pair<std::string, std::string>& key, const Totals& t) {
        return rowOf(key.first, Cut(Printable(key.second), kTaskColumn), t, log.timer.has_value());
    };
    // One set of column widths for every table, so the totals line up too: measured in a
    // first pass, then each row is made again and written at once, so the report takes
    // no more memory than a row whatever the logs hold. A task is cut to its column.
    const Row heading{PeriodHeading(view.by), "Task", "Sessions", "Time", "Billed", "Hours", "Add-ins", "Amount"};
    Totals grand;
    for (const LogReport& log : logs) grand.Add(log.total);
    const Row grandRow = rowOf("Grand total", "", grand, rated);
    std::size_t widths[8] = {};
    auto cells = [&](const Row& r, bool total) {
        std::array<const std::string*, 8> c = {&r.period, &r.task,   &r.sessions, &r.time,
                                                &r.billed, &r.hours, &r.addIns,   &r.amount};
        // Grouped by task, the period column is not printed, so the label of a total moves to the
        // task column.
        if (total && !periods) c[1] = &r.period;
        return c;
    };
    auto measure = [&](const Row& r, bool total) {
        auto c = cells(r, total);
        for (int i = 0; i < 8; ++i) widths[i] = std::max(widths[i], Width(*c[i]));
    };
    measure(heading, false);
    for (const LogReport& log : logs) {
        for (const auto& [key, t] : log.rows) measure(rowAt(log, key, t), false);
        measure(rowOf("Total", "", log.total, log.timer.has_value()), true);
    }
    // With a single log this line is not printed, and its longer label must not widen the columns.
    if (logs.size() > 1) measure(grandRow, true);

    std::string text;
    auto line = [&](const Row& r, bool total) {
        auto c = cells(r, total);
        text.clear();
        for (int i = periods ? 0 : 1; i < 8; ++i) {
            // Billed appears only when times are rounded, and Add-ins only when some log has a
            // timer. The choice is the same for each line, which keeps the columns aligned.
            if ((i == 4 && !view.rounded) || (i == 6 && !rated)) continue;
            if (!text.empty() || i > (periods ? 0 : 1)) text += "  ";
            Pad(text, *c[i], widths[i], i >= 2);
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        text += "\n";
        // The next row reuses this buffer, so a sink that keeps a piece has to copy it.
        out(text);
    };

    for (std::size_t n = 0; n < logs.size(); ++n) {
        const LogReport& log = logs[n];
        if (n > 0) out("\n");
        out(Printable(ToUtf8(log.heading.empty() ? log.path : log.heading)) + "\n");
        // The cost of 3600 seconds is the hourly rate in cents, the unit Money is given elsewhere.
        if (log.timer)
            out("Rate " + Money(TimeCents(3600, log.timer->rate), form) + " an hour, log " + Printable(ToUtf8(log.path)) +
                "\n");
        line(heading, false);
        for (const auto& [key, t] : log.rows) line(rowAt(log, key, t), false);
        line(rowOf("Total", "", log.total, log.timer.has_value()), true);
        for (const Mark& m : log.open)
            out("Open, not counted: " + MarkTime(m) + (m.task.empty() ? "" : "  " + Cut(Printable(m.task), kTaskColumn)) +
                "\n");
        for (const Mark& m : log.resets) out("Counters reset: " + MarkTime(m) + "\n");
        // Both lists must be non-empty and in line order, because the range runs from the first
        // Start to the last end.
        for (const Ambiguity& a : log.ambiguous)
            out("Ambiguous, not counted: " + MarkTime(a.first) + ", lines " + std::to_string(a.starts.front()) + " to " +
                std::to_string(a.ends.back()) + "\n");
    }
    if (logs.size() > 1) {
        out("\n");
        line(grandRow, true);
    }
}

std::string TextReport(const std::vector<LogReport>& logs, const View& view) {
    std::string text;
    TextReport(logs, view, [&](std::string_view piece) { text += piece; });
    return text;
}

}  // namespace report
