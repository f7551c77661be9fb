/*
 * Writes the report as one JSON object that holds the currency and a list of logs, each with its
 * rows, its marks and its totals. Money and Hours are called without the view's number form, so
 * the locale's form is not passed on to the figures. Rate and add-ins are null, not zero, for a
 * log with no timer. Text is quoted by String, which leaves bytes above ASCII alone, so paths and
 * headings are first converted to UTF-8.
 */
#include <cstdio>

#include "figures.h"
#include "formats.h"
#include "task_text.h"

namespace report {
namespace {

std::string String(const std::string& utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Always two digits a field, so 9:05:03 is written 09:05:03.
std::string Clock(const Mark& m) {
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", m.hour, m.minute, m.second);
    return clock;
}

// Shared by open marks, which carry a task, and resets, which are written without one.
std::string Marks(const std::vector<Mark>& marks, bool withTask) {
    std::string out = "[";
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const Mark& m = marks[i];
        out += (i ? ", " : "") + std::string("{\"date\": ") + String(DayText(m.date)) + ", \"time\": " +
               String(Clock(m)) + (withTask ? ", \"task\": " + String(m.task) : "") + "}";
    }
    return out + "]";
}

std::string Lines(const std::vector<long>& lines) {
    std::string out = "[";
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? ", " : "") + std::to_string(lines[i]);
    return out + "]";
}

}  // namespace

std::string JsonReport(const std::vector<LogReport>& logs, const View& view) {
    std::string out = "{\"currency\": " + String(view.numbers.symbol) + ", \"logs\": [";
    for (std::size_t n = 0; n < logs.size(); ++n) {
        const LogReport& log = logs[n];
        out += (n ? ",\n  " : "\n  ") + std::string("{\"log\": ") + String(ToUtf8(log.path)) +
               ", \"heading\": " + String(ToUtf8(log.heading)) +
               ", \"rate\": " + (log.timer ? Money(TimeCents(3600, log.timer->rate)) : "null") + ",\n   \"rows\": [";
        // Counts the rows just to tell the first from the rest, since JSON allows no comma before
        // the first or after the last.
        std::size_t i = 0;
        for (const auto& [key, t] : log.rows)
            out += (i++ ? ",\n     " : "\n     ") + std::string("{\"period\": ") + String(key.first) +
                   ", \"task\": " + String(key.second) + ", \"sessions\": " + std::to_string(t.sessions) +
                   ", \"seconds\": " + std::to_string(t.seconds) + ", \"billed_seconds\": " + std::to_string(t.billed) +
                   ", \"hours\": " + Hours(t.billed) + ", \"amount\": " + Money(t.cents) +
                   ", \"add_ins\": " + (log.timer ? Money(t.addIns) : "null") + "}";
        out += "],\n   \"open\": " + Marks(log.open, true) + ",\n   \"resets\": " + Marks(log.resets, false) +
               ",\n   \"ambiguous\": [";
        for (std::size_t k = 0; k < log.ambiguous.size(); ++k) {
            const Ambiguity& a = log.ambiguous[k];
            out += (k ? ", " : "") + std::string("{\"date\": ") + String(DayText(a.first.date)) + ", \"time\": " +
                   String(Clock(a.first)) + ", \"starts\": " + Lines(a.starts) + ", \"ends\": " + Lines(a.ends) + "}";
        }
        // Measured and billed seconds are both given, so a reader can see the effect of rounding.
        out += "],\n   \"total_seconds\": " + std::to_string(log.total.seconds) +
               ", \"total_billed_seconds\": " + std::to_string(log.total.billed) +
               ", \"total_amount\": " + Money(log.total.cents) + "}";
    }
    return out + "\n]}\n";
}

}  // namespace report
