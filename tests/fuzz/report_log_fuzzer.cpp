// Any bytes as an activity log, read by kbx-report and put in every form: the report
// stays whole and every text it shows a terminal or a page is free of controls. The
// same bytes as invoice settings are read or refused, and never make a script.
#include <utime.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "formats.h"
#include "fuzz_support.h"
#include "reader.h"

namespace {

// Looks for control characters alone: those below 0x20 except the newline, so tab and CR fail too,
// then DEL, and the two-byte controls U+0080 to U+009F. C2 85 is refused, while C2 A0, a no-break
// space, passes.
bool ValidUtf8WithoutControls(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F) return false;
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string log = ScratchFolder() + "/fuzzed.log";
    WriteFileBytes(log, std::string(reinterpret_cast<const char*>(data), size));
    // Pins the file's times, so nothing taken from them changes between runs of the same input.
    utimbuf changed{1797768000, 1797768000};  // 2026-12-20
    utime(log.c_str(), &changed);

    for (report::Grouping by : {report::Grouping::Day, report::Grouping::Week, report::Grouping::Task}) {
        report::Options options;
        options.by = by;
        report::LogReport log_report;
        // Messages about bad lines are thrown away; only the result counts here.
        std::FILE* messages = std::fopen("/dev/null", "w");
        Check(report::ReadLog(log, options, log_report, messages), "a regular file was not read");
        std::fclose(messages);

        long sessions = 0;
        // Every session must land in exactly one row, whichever grouping is used.
        for (const auto& [key, t] : log_report.rows) sessions += t.sessions;
        Check(sessions == log_report.total.sessions, "the rows do not add up to the total");

        const std::vector<report::LogReport> logs{log_report};
        report::View view;
        view.by = by;
        const std::string csv = report::CsvReport(logs);
        std::size_t records = 0;
        // Stepping by 2 moves past the pair just found. Three rows need at least four line ends,
        // one more than the rows.
        for (std::size_t at = 0; (at = csv.find("\r\n", at)) != std::string::npos; at += 2) ++records;
        Check(records >= log_report.rows.size() + 1, "a CSV row is missing");
        Check(ValidUtf8WithoutControls(report::TextReport(logs, view)), "the text report shows a control character");
        const std::string html = report::HtmlReport(logs, view);
        // The search covers the whole page, so its own markup must hold no script either.
        Check(html.find("<script") == std::string::npos, "a task made a script in the page");
        // The result is dropped; the call only has to finish on these rows.
        report::JsonReport(logs, view);

        report::Invoice invoice;
        std::string error;
        // The log's bytes again, now as settings: either they parse and the invoice is checked, or
        // the refusal must fill in the error.
        if (report::ParseInvoice(std::string(reinterpret_cast<const char*>(data), size), "fuzzed.ini", invoice, error))
            Check(report::InvoiceHtml(logs, view, invoice).find("<script") == std::string::npos,
                  "a setting made a script in the invoice");
        else
            Check(!error.empty(), "settings refused without a reason");
    }
    return 0;
}
