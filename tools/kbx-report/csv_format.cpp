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

}  // namespace

std::string CsvReport(const std::vector<LogReport>& logs) {
    std::string out = "log,period,task,sessions,seconds,hours,amount\r\n";
    for (const LogReport& log : logs) {
        const std::string path = Field(ToUtf8(log.path));
        for (const auto& [key, t] : log.rows)
            out += path + "," + Field(key.first) + "," + Field(key.second) + "," + std::to_string(t.sessions) + "," +
                   std::to_string(t.seconds) + "," + Hours(t.seconds) + "," + Money(t.cents) + "\r\n";
    }
    return out;
}

}  // namespace report
