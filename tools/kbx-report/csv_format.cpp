#include "figures.h"
#include "formats.h"
#include "task_text.h"

namespace report {
namespace {

// A field of RFC 4180: quoted when it holds a comma, a quote or a line break.
std::string Field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// A text a spreadsheet would take for a formula is kept a text by a leading quote.
std::string TextField(const std::string& text) {
    const bool formula = !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
    return Field(formula ? "'" + text : text);
}

}  // namespace

std::string CsvReport(const std::vector<LogReport>& logs) {
    std::string out = "log,period,task,sessions,seconds,hours,amount,timer,billed_seconds,add_ins\r\n";
    for (const LogReport& log : logs) {
        const std::string path = TextField(ToUtf8(log.path)), heading = TextField(ToUtf8(log.heading));
        for (const auto& [key, t] : log.rows)
            out += path + "," + Field(key.first) + "," + TextField(key.second) + "," + std::to_string(t.sessions) +
                   "," + std::to_string(t.seconds) + "," + Hours(t.billed) + "," + Money(t.cents) + "," + heading +
                   "," + std::to_string(t.billed) + "," + (log.timer ? Money(t.addIns) : "") + "\r\n";
    }
    return out;
}

}  // namespace report
