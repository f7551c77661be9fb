// kbx-report: billable hours and amounts from activity logs.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats.h"
#include "output.h"
#include "reader.h"
#include "task_text.h"

namespace {

// kNoLog is also the status when the report was made but could not be written.
constexpr int kOk = 0, kNoLog = 1, kUsage = 2;

const char kHelp[] =
    "usage: kbx-report [OPTIONS] LOG...\n"
    "\n"
    "Prints the billable hours and amounts of activity logs, grouped.\n"
    "A Start line and the next Stop or Reset make a session, dated by its Start.\n"
    "\n"
    "  --from YYYY-MM-DD   only sessions from this date on\n"
    "  --to YYYY-MM-DD     only sessions up to this date, inclusive\n"
    "  --by day|week|month|task\n"
    "                      the rows: per date (the default), ISO week, month, or\n"
    "                      per task alone\n"
    "  --format text|csv|json|html\n"
    "                      an aligned table (the default), CSV, JSON, or a web page\n"
    "                      with a chart\n"
    "  --output FILE       write the report to FILE instead of standard output\n"
    "  --year YYYY         the year of each log's last line (by default the latest\n"
    "                      that fits its weekday, up to the log's last change)\n"
    "  --help, --version\n"
    "\n"
    "Lines that are not log lines are reported as LOG:LINE: what is wrong, and\n"
    "skipped.\n"
    "\n"
    "Exit status: 0 a report was made, 1 no log could be read, 2 the command line\n"
    "is wrong.\n";

// The problem may quote an argument's raw bytes, so it is turned into UTF-8 before Printable,
// which expects that, blanks its control characters. The status is returned so that main can end
// with `return Usage(...)`.
int Usage(const std::string& problem) {
    std::fprintf(stderr, "kbx-report: %s\nTry 'kbx-report --help'.\n", report::Printable(report::ToUtf8(problem)).c_str());
    return kUsage;
}

}  // namespace

// The whole command line is parsed before a log is opened, so a usage error leaves nothing read or
// written. After that the logs are read in the order given, the report is built as one string, and
// that string goes to standard output or to the file. An option given twice keeps its last value.
int main(int argc, char** argv) {
    report::Options options;
    std::string format = "text", output;
    std::vector<std::string> logs;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // The search with start 0 looks only at the first character. A lone "-" counts as a log
        // and is opened as a file of that name, not as standard input.
        if (optionsEnd || arg == "-" || arg.rfind("-", 0) != 0) {
            logs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        // Help and version end the run at once, so arguments after them are not checked, while an
        // error before them is reported first.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, stdout);
            return kOk;
        }
        if (arg == "--version") {
            std::puts("kbx-report " KBX_VERSION);
            return kOk;
        }
        std::string name = arg, value;
        std::size_t equals = arg.find('=');
        bool inlineValue = equals != std::string::npos;
        // The split is at the first '=', so "--output=a=b" names the file "a=b".
        if (inlineValue) name = arg.substr(0, equals), value = arg.substr(equals + 1);
        // The name is checked before a value is fetched, so an unknown option at the end is called
        // unknown and not short of a value.
        if (name != "--from" && name != "--to" && name != "--by" && name != "--format" && name != "--output" &&
            name != "--year")
            return Usage("unknown option " + name);
        if (!inlineValue) {
            // The next argument is taken whatever it looks like: "--output --by" writes to a file
            // called "--by".
            if (++i == argc) return Usage(name + " needs a value");
            value = argv[i];
        }
        if (name == "--from" || name == "--to") {
            report::Date date;
            if (!report::ParseDayText(value, date)) return Usage(name + " needs a date as YYYY-MM-DD, not '" + value + "'");
            (name == "--from" ? options.from : options.to) = date;
        } else if (name == "--by") {
            if (value == "day") options.by = report::Grouping::Day;
            else if (value == "week") options.by = report::Grouping::Week;
            else if (value == "month") options.by = report::Grouping::Month;
            else if (value == "task") options.by = report::Grouping::Task;
            else return Usage("--by takes day, week, month or task, not '" + value + "'");
        } else if (name == "--format") {
            // The choice of format at the end falls back to the text table for any other word, so
            // a wrong one has to be stopped here.
            if (value != "text" && value != "csv" && value != "json" && value != "html")
                return Usage("--format takes text, csv, json or html, not '" + value + "'");
            format = value;
        } else if (name == "--output") {
            if (value.empty()) return Usage("--output needs a file name");
            output = value;
        } else {
            char* end = nullptr;
            long year = std::strtol(value.c_str(), &end, 10);
            // strtol would accept blanks and a sign, but four characters that give at least 1000
            // can only be four digits: "+999" stays below the limit.
            if (value.size() != 4 || *end != '\0' || year < 1000) return Usage("--year needs a year as YYYY, not '" + value + "'");
            options.year = static_cast<int>(year);
        }
    }
    if (logs.empty()) return Usage("no log given");
    // Equal dates are allowed and select a single day.
    if (options.from && options.to && *options.from > *options.to) return Usage("--from is after --to");

    std::vector<report::LogReport> reports;
    for (const std::string& path : logs) {
        report::LogReport log;
        // A log that fails adds nothing and does not stop the others; ReadLog has already given
        // the reason. Messages go to stderr so that standard output holds the report alone.
        if (report::ReadLog(path, options, log, stderr)) reports.push_back(std::move(log));
    }
    if (reports.empty()) return kNoLog;

    // Only the text and HTML reports are told the grouping; the other two get the logs alone.
    std::string text = format == "csv"    ? report::CsvReport(reports)
                       : format == "json" ? report::JsonReport(reports)
                       : format == "html" ? report::HtmlReport(reports, options.by)
                                          : report::TextReport(reports, options.by);
    if (output.empty()) {
        // The flush belongs to the check: fwrite may only fill stdio's buffer, and a full disk
        // then shows up when the buffer is written out.
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
            std::fprintf(stderr, "kbx-report: the report could not be written: %s\n", std::strerror(errno));
            return kNoLog;
        }
        return kOk;
    }
    std::string error;
    // All the logs named are passed, even those that could not be read, so that none of them is
    // replaced.
    if (!report::WriteOutput(output, text, logs, error)) {
        std::fprintf(stderr, "kbx-report: %s could not be written: %s\n",
                     report::Printable(report::ToUtf8(output)).c_str(), error.c_str());
        return kNoLog;
    }
    return kOk;
}
