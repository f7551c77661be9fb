/*
 * Builds an invoice as one HTML page: the parties, the number and dates, a table of billed lines,
 * then note and bank details. The rows of every log go into one table while the log totals add up
 * to a subtotal, from which tax and total follow. The small helpers return finished markup that
 * InvoiceHtml joins in page order, after the report's style sheet and the invoice's own rules.
 */
#include <limits>

#include "formats.h"
#include "task_text.h"

namespace report {
namespace {

// Follows kStyle in the same style element. It takes away the line kStyle draws above each foot
// cell and gives it back to the total row alone.
const char kInvoiceStyle[] =
    ".parties td{border:0;padding:0 3em 1em 0;vertical-align:top}"
    ".facts th,.facts td{border:0;padding:.1em 1.5em .1em 0}"
    ".lines{width:100%}.lines td.addin{font-style:italic}"
    ".lines tfoot th{border-top:0}.lines tfoot tr.total th{border-top:2px solid #111}"
    ".note{margin-top:1.5em}.bank{margin-top:1em;font-size:.9em}";

// Each line brings its own break in front, so the result can follow a name or heading directly,
// and an empty list adds nothing.
std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "<br>" + Escape(line);
    return out;
}

// `role` and `extra` go in as they are, so the caller escapes any text within them.
std::string PartyCell(const char* role, const Party& party, const std::string& extra) {
    return std::string("<td><strong>") + role + "</strong><br>" + Escape(party.name) + Lines(party.address) + extra +
           "</td>";
}

// A tax rate in hundredths of a percent as the locale writes it: 19, 7,7, 5.25.
std::string Percent(int hundredths, const NumberForm& form) {
    std::string text = std::to_string(hundredths / 100);
    // 770 leaves 70, which loses its zero and gives 7.7; 705 leaves 5, which needs the leading
    // zero to give 7.05. A rest of 0 writes no decimals at all.
    if (int rest = hundredths % 100) {
        std::string fraction = (rest < 10 ? "0" : "") + std::to_string(rest);
        if (fraction.back() == '0') fraction.pop_back();
        text += form.point + fraction;
    }
    return text + "%";
}

// The cells are taken as finished markup, so callers escape first. Without a taskClass the task
// cell has no class.
std::string Row(const std::string& date, const std::string& task, const std::string& hours, const std::string& rate,
                const std::string& amount, const char* taskClass = nullptr) {
    return "<tr><td>" + date + "</td><td" + (taskClass ? std::string(" class=\"") + taskClass + "\"" : "") + ">" + task +
           "</td><td class=\"n\">" + hours + "</td><td class=\"n\">" + rate + "</td><td class=\"n\">" + amount +
           "</td></tr>\n";
}

}  // namespace

std::string InvoiceHtml(const std::vector<LogReport>& logs, const View& view, const Invoice& invoice) {
    const NumberForm& form = view.numbers;
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
        "<title>Invoice " + Escape(invoice.number) + "</title>\n<style>" + std::string(kStyle) + kInvoiceStyle +
        "</style>\n</head>\n<body>\n<h1>Invoice " + Escape(invoice.number) + "</h1>\n";
    out += "<table class=\"parties\"><tr>" +
           PartyCell("From", invoice.from, invoice.taxNumber.empty() ? "" : "<br>Tax number " + Escape(invoice.taxNumber)) +
           PartyCell("To", invoice.client, "") + "</tr></table>\n";

    // The period: the dates asked for, else the days of the first and last session.
    std::optional<Date> first = view.from, last = view.to;
    // Each end of the period is settled by itself: a date that was asked for stays, and a missing
    // one is widened to the earliest or latest session over all logs.
    for (const LogReport& log : logs) {
        if (!view.from && log.first && (!first || *log.first < *first)) first = log.first;
        if (!view.to && log.last && (!last || *log.last > *last)) last = log.last;
    }
    out += "<table class=\"facts\">\n<tr><th>Invoice number</th><td>" + Escape(invoice.number) +
           "</td></tr>\n<tr><th>Invoice date</th><td>" + DayText(invoice.date) + "</td></tr>\n<tr><th>Due date</th><td>" +
           DayText(invoice.due) + "</td></tr>\n";
    if (first && last) out += "<tr><th>Period</th><td>" + DayText(*first) + " to " + DayText(*last) + "</td></tr>\n";
    out += "</table>\n";

    // When grouping by task the first heading is empty but its column stays, so the table has five
    // columns in every case, as the colspans below expect.
    out += std::string("<table class=\"lines\" width=\"100%\">\n<thead><tr><th>") +
           (view.by == Grouping::Task ? "" : PeriodHeading(view.by)) +
           "</th><th>Task</th><th class=\"n\">Hours</th><th class=\"n\">Rate</th><th class=\"n\">Amount</th></tr></thead>\n"
           "<tbody>\n";
    Totals subtotal;
    for (const LogReport& log : logs) {
        const std::string heading = Escape(ToUtf8(log.heading.empty() ? log.path : log.heading));
        if (logs.size() > 1) out += "<tr><th colspan=\"5\">" + heading + "</th></tr>\n";
        const std::string rate = log.timer ? Escape(Money(TimeCents(3600, log.timer->rate), form)) : "";
        for (const auto& [key, t] : log.rows) {
            // Rows without a task are named after their log, so the line still says what is
            // billed.
            const std::string task = key.second.empty() ? heading : Escape(key.second);
            // Add-ins are taken out of the time line and get a row of their own: 12000 cents with
            // 2000 of add-ins show as 10000 and 2000, which still sum to the row's amount.
            out += Row(Escape(key.first), task, Hours(t.billed, form), rate, Escape(Money(t.cents - t.addIns, form)));
            if (t.addIns != 0)
                out += Row(Escape(key.first), "Add-ins: " + task, "", "", Escape(Money(t.addIns, form)), "addin");
        }
        subtotal.Add(log.total);
    }
    // The tax is taken once on the subtotal, so there is a single rounding and not one per line.
    const std::int64_t tax = TaxCents(subtotal.cents, invoice.taxRate);
    std::int64_t total = 0;
    // The sum can overflow only when both parts have the same sign, so the sign of the tax tells
    // which limit to stop at.
    if (__builtin_add_overflow(subtotal.cents, tax, &total)) total = tax < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    // A null class marks the subtotal, the one row that shows hours. The label spans date and
    // task, and the empty cell stands under Rate.
    auto sum = [&](const std::string& label, std::int64_t cents, const char* cls) {
        return std::string("<tr") + (cls ? std::string(" class=\"") + cls + "\"" : "") + "><th colspan=\"2\">" + label +
               "</th><th class=\"n\">" + (cls ? "" : Hours(subtotal.billed, form)) +
               "</th><th></th><th class=\"n\">" + Escape(Money(cents, form)) + "</th></tr>\n";
    };
    out += "</tbody>\n<tfoot>\n" + sum("Subtotal", subtotal.cents, nullptr) +
           sum("Tax " + Percent(invoice.taxRate, form), tax, "tax") + sum("Total", total, "total") + "</tfoot>\n</table>\n";
    if (!invoice.note.empty()) {
        out += "<p class=\"note\">";
        for (std::size_t i = 0; i < invoice.note.size(); ++i) out += (i ? "<br>" : "") + Escape(invoice.note[i]);
        out += "</p>\n";
    }
    if (!invoice.bank.empty()) out += "<p class=\"bank\"><strong>Bank details</strong>" + Lines(invoice.bank) + "</p>\n";
    return out + "</body>\n</html>\n";
}

}  // namespace report
