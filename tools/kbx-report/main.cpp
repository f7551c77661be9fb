// kbx-report: billable hours and amounts from activity logs.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats.h"
#include "output.h"
#include "pdf.h"
#include "reader.h"
#include "task_text.h"
#include "timer_file.h"

namespace {

// These are the exit statuses scripts see. kNoLog is also returned when the PDF cannot be made or
// the output cannot be written, and kUsage when the invoice settings fail.
constexpr int kOk = 0, kNoLog = 1, kUsage = 2;

// The option names, their allowed values and the defaults are repeated here by hand, so a change
// to the parsing in main needs one here too.
const char kHelp[] =
    "usage: kbx-report [OPTIONS] LOG|TIMER.kbx...\n"
    "\n"
    "Prints the billable hours and amounts of activity logs, grouped.\n"
    "A Start line and the Stop or Reset of the same timer make a session, dated by\n"
    "its Start. A timer file (.kbx) gives its title, its rate and its log.\n"
    "\n"
    "  --from YYYY-MM-DD   only sessions from this date on\n"
    "  --to YYYY-MM-DD     only sessions up to this date, inclusive\n"
    "  --by day|week|month|task\n"
    "                      the rows: per date (the default), ISO week, month, or\n"
    "                      per task alone\n"
    "  --format text|csv|json|html|pdf\n"
    "                      an aligned table (the default), CSV, JSON, a web page\n"
    "                      with a chart, or the same as a PDF document\n"
    "  --paper a4|letter   the PDF's paper (by default the locale's LC_PAPER)\n"
    "  --output FILE       write the report to FILE instead of standard output\n"
    "  --year YYYY         the year of each log's last line (by default the latest\n"
    "                      that fits its weekday, up to the log's last change)\n"
    "  --round MINUTES     each session's billable time rounded up to a multiple of\n"
    "                      1, 6, 15, 30 or 60 minutes, amounts at the timer's rate\n"
    "  --currency SYMBOL   the currency of amounts in text, HTML and PDF (by\n"
    "                      default the locale's LC_MONETARY)\n"
    "  --invoice FILE      the HTML or PDF report becomes an invoice, with the\n"
    "                      parties, number, dates and tax of the settings FILE\n"
    "  --help, --version\n"
    "\n"
    "Lines that are not log lines are reported as LOG:LINE: what is wrong, and\n"
    "skipped.\n"
    "\n"
    "Exit status: 0 a report was made, 1 no log could be read, 2 the command line\n"
    "or the invoice settings are wrong.\n";

// Returns the status, so main can report a problem and leave in one statement. The problem may
// quote an argument as typed, hence ToUtf8 and Printable.
int Usage(const std::string& problem) {
    std::fprintf(stderr, "kbx-report: %s\nTry 'kbx-report --help'.\n", report::Printable(report::ToUtf8(problem)).c_str());
    return kUsage;
}

// Each log and timer file into its report, in the order given; the timers that share
// a log read it once, together.
bool ReadInputs(const std::vector<std::string>& inputs, const report::Options& options,
                std::vector<report::LogReport>& reports, std::vector<std::string>& protectedFiles) {
    // One slot per input, never resized, so the pointers handed to ReadLog stay valid and the
    // order of the command line survives reading in groups.
    std::vector<report::LogReport> all(inputs.size());
    std::vector<bool> read(inputs.size(), false);
    // Timer files grouped by the device and inode of their log, with the index of each member. A
    // log named directly is not grouped and is read on its own.
    std::vector<std::pair<std::pair<dev_t, ino_t>, std::vector<std::size_t>>> shared;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (!report::IsTimerFileName(inputs[i])) {
            read[i] = report::ReadLog(inputs[i], options, all[i], stderr);
            continue;
        }
        std::string error;
        if (!report::ReadTimerFile(inputs[i], all[i], error)) {
            std::fprintf(stderr, "kbx-report: %s: %s\n", report::Printable(report::ToUtf8(inputs[i])).c_str(),
                         error.c_str());
            continue;
        }
        // The command line names just the timer file, so the log it points to must be added here
        // for --output to be kept from replacing it. This happens before the log is read, so it
        // holds even if that fails.
        protectedFiles.push_back(all[i].path);
        struct stat st = {};
        // An inode of 0 stands for a log that stat could not find. It matches no group, so such
        // timers are not lumped together and each goes to ReadLog alone.
        std::pair<dev_t, ino_t> id{0, 0};
        // stat follows symbolic links, so two names for one log give the same pair where their
        // paths differ.
        if (stat(all[i].path.c_str(), &st) == 0) id = {st.st_dev, st.st_ino};
        auto same = std::find_if(shared.begin(), shared.end(), [&](const auto& s) { return id.second && s.first == id; });
        if (same == shared.end())
            shared.push_back({id, {i}});
        else
            same->second.push_back(i);
    }
    // With a.kbx and b.kbx on one log and c.kbx on another, the groups are {0, 1} and {2}: two
    // reads for three reports. Any member's path would serve, as all lead to the same file.
    for (const auto& [id, members] : shared) {
        std::vector<report::LogReport*> group;
        for (std::size_t i : members) group.push_back(&all[i]);
        if (report::ReadLog(all[members.front()].path, options, group, stderr))
            for (std::size_t i : members) read[i] = true;
    }
    // Inputs that failed are dropped here after their messages. The result is false only when none
    // could be read, so one bad file does not stop the report.
    for (std::size_t i = 0; i < inputs.size(); ++i)
        if (read[i]) reports.push_back(std::move(all[i]));
    return !reports.empty();
}

}  // namespace

int main(int argc, char** argv) {
    // The locale's money and number forms, but the machine's own for everything parsed
    // and for the figures of CSV, JSON and the chart.
    std::setlocale(LC_ALL, "");
    // The form and the paper are taken while the user's locale is in force; the reset of
    // LC_NUMERIC has to come after them.
    const report::NumberForm localeForm = report::LocaleForm();
    report::Paper paper = report::LocalePaper();
    // From here on printf and its kin write a decimal point. Only this category is reset, and the
    // others keep the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    report::Options options;
    std::string format = "text", output;
    std::optional<std::string> currency, invoiceFile;
    std::vector<std::string> logs;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // After "--" everything is an input, so a file name may begin with a dash. A single "-" is
        // taken as an input as well.
        if (optionsEnd || arg == "-" || arg.rfind("-", 0) != 0) {
            logs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        // Acts at once: faults in earlier arguments have already ended the run, and later
        // arguments are not looked at.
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
        // Splits at the first "=", so --output=a=b names the file a=b.
        if (inlineValue) name = arg.substr(0, equals), value = arg.substr(equals + 1);
        // Tested before a value is fetched, so an unknown option is reported as such and not as
        // lacking a value. It also lets the last branch below take --year without testing the
        // name.
        if (name != "--from" && name != "--to" && name != "--by" && name != "--format" && name != "--output" &&
            name != "--year" && name != "--round" && name != "--currency" && name != "--invoice" &&
            name != "--paper")
            return Usage("unknown option " + name);
        if (!inlineValue) {
            // Takes the next argument as the value whatever it looks like, even with a leading
            // dash. The loop then goes on behind it.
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
            if (value != "text" && value != "csv" && value != "json" && value != "html" && value != "pdf")
                return Usage("--format takes text, csv, json, html or pdf, not '" + value + "'");
            format = value;
        } else if (name == "--output") {
            if (value.empty()) return Usage("--output needs a file name");
            output = value;
        } else if (name == "--round") {
            if (value != "1" && value != "6" && value != "15" && value != "30" && value != "60")
                return Usage("--round takes 1, 6, 15, 30 or 60 minutes, not '" + value + "'");
            // The value is one of the five strings just tested, so atoi has nothing to reject.
            options.round = std::atoi(value.c_str());
        } else if (name == "--paper") {
            if (value != "a4" && value != "letter") return Usage("--paper takes a4 or letter, not '" + value + "'");
            paper = value == "a4" ? report::Paper::A4 : report::Paper::Letter;
        } else if (name == "--invoice") {
            if (value.empty()) return Usage("--invoice needs a settings file");
            invoiceFile = value;
        } else if (name == "--currency") {
            // Being optional, it tells an empty symbol, which replaces the locale's, from no
            // option at all.
            currency = report::Printable(report::ToUtf8(value));
        } else {
            char* end = nullptr;
            long year = std::strtol(value.c_str(), &end, 10);
            // Four characters alone would let "+999" or " 999" through, as strtol accepts both;
            // the lower bound of 1000 refuses them. In "20x4" the parse stops early at the x.
            if (value.size() != 4 || *end != '\0' || year < 1000) return Usage("--year needs a year as YYYY, not '" + value + "'");
            options.year = static_cast<int>(year);
        }
    }
    if (logs.empty()) return Usage("no log given");
    // Equal dates pass and select a single day.
    if (options.from && options.to && *options.from > *options.to) return Usage("--from is after --to");
    report::Invoice invoice;
    // The settings are read before any log, so a mistake in them ends the run before the logs are
    // opened.
    if (invoiceFile) {
        if (format != "html" && format != "pdf") return Usage("--invoice makes an invoice in HTML or PDF: add --format html or pdf");
        std::string error;
        if (!report::ReadInvoice(*invoiceFile, invoice, error)) {
            std::fprintf(stderr, "kbx-report: %s\n", error.c_str());
            return kUsage;
        }
    }

    std::vector<report::LogReport> reports;
    std::vector<std::string> protectedFiles = logs;  // what the report must never replace
    // ReadInputs adds the logs named by timer files to this list, so it has to run before the
    // output is written.
    if (invoiceFile) protectedFiles.push_back(*invoiceFile);
    if (!ReadInputs(logs, options, reports, protectedFiles)) return kNoLog;
    // These are warnings and the report is still made. They go to standard error, so they do not
    // mix with a report on standard output.
    for (const report::LogReport& r : reports) {
        if (options.round > 0 && !r.timer)
            std::fprintf(stderr, "kbx-report: %s: no rate known, so --round rounds its time but not its amounts\n",
                         report::Printable(report::ToUtf8(r.path)).c_str());
        if (invoiceFile && !r.timer)
            std::fprintf(stderr, "kbx-report: %s: no rate known, so its invoice lines show none; give its timer file\n",
                         report::Printable(report::ToUtf8(r.path)).c_str());
    }

    report::View view;
    view.by = options.by;
    view.rounded = options.round > 0;
    view.numbers = localeForm;
    view.from = options.from, view.to = options.to;
    // Replaces just the symbol; the rest of the locale's number form stays.
    if (currency) view.numbers.symbol = *currency;
    // The text table is written a row at a time; the other forms whole.
    std::string text;
    if (format == "pdf") {
        std::string error;
        // The PDF is built in memory first, so if it fails the run ends before the output file is
        // touched.
        if (!report::PdfReport({&reports, &view, invoiceFile ? &invoice : nullptr, paper}, text, error)) {
            std::fprintf(stderr, "kbx-report: %s\n", error.c_str());
            return kNoLog;
        }
    } else if (format != "text") {
        // Every form but text and PDF is chosen here. An invoice reaches this point only as HTML,
        // since other formats were refused above.
        text = format == "csv"    ? report::CsvReport(reports)
               : format == "json" ? report::JsonReport(reports, view)
               : invoiceFile      ? report::InvoiceHtml(reports, view, invoice)
                                  : report::HtmlReport(reports, view);
    }
    // Both ways of writing call this with their own sink, so they need not know the format. It
    // refers to locals of main and must not outlive them.
    const auto produce = [&](const report::Sink& sink) {
        if (format == "text") report::TextReport(reports, view, sink);
        else sink(text);
    };
    std::string error;
    if (output.empty()) {
        if (!report::WriteStandardOutput(produce, error)) {
            std::fprintf(stderr, "kbx-report: the report could not be written: %s\n", error.c_str());
            return kNoLog;
        }
        return kOk;
    }
    // Only a named file could replace an input, so the protected list is passed here and not for
    // standard output.
    if (!report::WriteOutput(output, produce, protectedFiles, error)) {
        std::fprintf(stderr, "kbx-report: %s could not be written: %s\n",
                     report::Printable(report::ToUtf8(output)).c_str(), error.c_str());
        return kNoLog;
    }
    return kOk;
}
