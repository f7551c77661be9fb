// The invoice: its settings file read or refused by key, its tax, and the page it makes.
#include <gtest/gtest.h>

#include "formats.h"
#include "invoice.h"

namespace report {
namespace {

const std::string kSettings =
    "[From]\nName=Mara Lindqvist\nAddress=Hafenstrasse 12\nAddress=20457 Hamburg\nTaxNumber=DE 123\n"
    "Bank=IBAN DE02 1203\n[Client]\nName=Acme Tools\nAddress=Industrieweg 4\n"
    "[Invoice]\nNumber=2026-014\nDate=2026-12-31\nDueDays=14\nTaxRate=19\nNote=Thank you.\n";

// The settings with line N replaced by TEXT (no line when TEXT is empty).
std::string With(int n, const std::string& text) {
    std::string out;
    int number = 0;
    for (std::size_t at = 0; at < kSettings.size();) {
        // Every line must end in a newline, the last too: without one, end would be npos, and
        // adding 1 would wrap round to 0 and start the loop again.
        const std::size_t end = kSettings.find('\n', at);
        ++number;
        const std::string line = kSettings.substr(at, end - at);
        // Only line n is changed or dropped. Dropping a line moves the later ones up by one, while
        // replacing it keeps their numbers.
        if (number != n) out += line + "\n";
        else if (!text.empty()) out += text + "\n";
        at = end + 1;
    }
    return out;
}

TEST(Invoice, SettingsAreReadWithTheirListsAndTheDueDateFromItsDays) {
    Invoice invoice;
    std::string error;
    ASSERT_TRUE(ParseInvoice(kSettings, "inv.ini", invoice, error)) << error;
    EXPECT_EQ(invoice.from.name, "Mara Lindqvist");
    // A key given more than once, as Address is here, builds a list in the order of the file.
    EXPECT_EQ(invoice.from.address, (std::vector<std::string>{"Hafenstrasse 12", "20457 Hamburg"}));
    EXPECT_EQ(invoice.client.address, (std::vector<std::string>{"Industrieweg 4"}));
    EXPECT_EQ(invoice.bank, (std::vector<std::string>{"IBAN DE02 1203"}));
    EXPECT_EQ(invoice.taxNumber, "DE 123");
    // 14 days after 2026-12-31 cross into the next year, so the sum has to carry through both
    // month and year.
    EXPECT_EQ(DayText(invoice.due), "2027-01-14");
    // The rate is held in hundredths of a percent: 19 percent is 1900.
    EXPECT_EQ(invoice.taxRate, 1900);
}

TEST(Invoice, EachFaultOfTheSettingsIsNamedByItsKeyAndLine) {
    // The messages are compared whole, so their wording is part of what is tested. A fault on a
    // line carries its number; a missing key has no line and carries only the file's name.
    // Removing DueDays is reported as a missing Due, the key it stands in for.
    const struct {
        std::string settings, error;
    } cases[] = {
        {With(2, ""), "inv.ini: [From] Name is missing"},
        {With(9, ""), "inv.ini: [Client] Address is missing"},
        {With(11, ""), "inv.ini: [Invoice] Number is missing"},
        {With(13, ""), "inv.ini: [Invoice] Due is missing"},
        {With(14, ""), "inv.ini: [Invoice] TaxRate is missing"},
        {With(14, "TaxRate=19 percent"), "inv.ini:14: [Invoice] TaxRate: '19 percent' is not a percentage from 0 to 100, such as 19 or 7.7"},
        {With(14, "TaxRate=101"), "inv.ini:14: [Invoice] TaxRate: '101' is not a percentage from 0 to 100, such as 19 or 7.7"},
        {With(14, "TaxRate=-5"), "inv.ini:14: [Invoice] TaxRate: '-5' is not a percentage from 0 to 100, such as 19 or 7.7"},
        {With(12, "Date=2026-02-30"), "inv.ini:12: [Invoice] Date: '2026-02-30' is not a date as YYYY-MM-DD"},
        {With(13, "DueDays=two weeks"), "inv.ini:13: [Invoice] DueDays: 'two weeks' is not a number of days from 0 to 366"},
        {With(13, "DueDays=-3"), "inv.ini:13: [Invoice] DueDays: '-3' is not a number of days from 0 to 366"},
        {With(13, "Due=2026-12-01"), "inv.ini:13: [Invoice] Due: 2026-12-01 is before the invoice's Date 2026-12-31"},
        {kSettings + "Due=2027-01-31\n", "inv.ini:16: [Invoice] Due and DueDays are both set: the invoice is due on one date"},
        {kSettings + "Number=2\n", "inv.ini:16: [Invoice] Number is set twice, also on line 11"},
        {With(3, "Adress=Hafen 1"), "inv.ini:3: unknown key [From] Adress"},
        {With(7, "[Customer]"), "inv.ini:7: unknown section [Customer]: the sections are [From], [Client] and [Invoice]"},
        {With(2, "Name="), "inv.ini:2: [From] Name is empty"},
        {With(2, "Name Mara"), "inv.ini:2: not a setting: a line is Key=Value"},
        {"Name=x\n" + kSettings, "inv.ini:1: Name is before any section"},
    };
    // Each case gets a fresh invoice and error, so nothing read in one can hide a fault in the
    // next.
    for (const auto& c : cases) {
        Invoice invoice;
        std::string error;
        EXPECT_FALSE(ParseInvoice(c.settings, "inv.ini", invoice, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(Invoice, CommentsBlanksAByteOrderMarkAndAPercentSignAreAccepted) {
    Invoice invoice;
    std::string error;
    // The byte order mark stands before the first comment, so it must be skipped for the semicolon
    // to count as the start of the line. The mix also has CR LF and LF endings, spaces round the
    // equals sign and a decimal comma: 7,7 % gives 770.
    const std::string settings = "\xEF\xBB\xBF; mine\r\n\r\n" + With(14, "TaxRate = 7,7 %") + "# end\n";
    ASSERT_TRUE(ParseInvoice(settings, "inv.ini", invoice, error)) << error;
    EXPECT_EQ(invoice.taxRate, 770);
}

TEST(Invoice, TaxIsRoundedToTheNearestCentHalfAwayFromZero) {
    // Tax is cents times rate over 10000. 5 cents at 10 percent are 0.5 and round to 1, -5 rounds
    // to -1, and 4 cents are 0.4 and round to 0. The INT64_MAX cases fail if the product is formed
    // in 64 bits, since it overflows before the division.
    const struct {
        std::int64_t cents;
        int rate;
        std::int64_t tax;
    } cases[] = {
        {56500, 1900, 10735}, {5, 1000, 1}, {4, 1000, 0}, {-5, 1000, -1}, {10001, 770, 770},
        {0, 1900, 0},         {123456, 0, 0}, {INT64_MAX, 10000, INT64_MAX}, {INT64_MAX, 1900, 1752440687002407403},
    };
    for (const auto& c : cases) EXPECT_EQ(TaxCents(c.cents, c.rate), c.tax) << c.cents << " at " << c.rate;
}

TEST(Invoice, ThePageHasBothPartiesTheDatesALineADayAndTaskTheAddInsAndTheSums) {
    Invoice invoice;
    std::string error;
    ASSERT_TRUE(ParseInvoice(kSettings, "inv.ini", invoice, error)) << error;
    LogReport log;
    log.path = "acme.log";
    log.heading = "Acme <tools>";
    log.timer = TimerInfo{90, 0, 0};
    // 11700 seconds are 3.25 hours, and at 90.00 an hour they make 292.50.
    log.rows[{"2026-12-14", "Design"}] = {2, 11700, 11700, 29250, 0};
    // The 9250 cents include 2500 of add-ins. The page must split them: 0.75 hours for 67.50, and
    // a line of 25.00 without hours or rate.
    log.rows[{"2026-12-15", ""}] = {1, 2700, 2700, 9250, 2500};
    // The sums follow from this total: 29250 + 9250 = 38500 cents, 19 percent of which are 7315,
    // together 45815.
    for (const auto& [key, t] : log.rows) log.total.Add(t);
    // With no dates asked for in the view, the first and last day of the log become the period on
    // the page.
    log.first = Date{2026, 12, 14}, log.last = Date{2026, 12, 15};
    View view;
    // Amounts and hours have separate decimal points; both are set, as the page shows 3,25 hours
    // beside 292,50.
    view.numbers.moneyPoint = ",", view.numbers.moneyThousands = ".", view.numbers.point = ",";
    view.numbers.symbol = "\u20ac", view.numbers.symbolSpaced = true;
    const std::string page = InvoiceHtml({log}, view, invoice);
    // Each part is looked for on its own, so the test fixes the content of the pieces but not
    // their order or what stands between them. The heading's angle brackets must appear escaped.
    for (const char* part : {
             "<h1>Invoice 2026-014</h1>", "Mara Lindqvist<br>Hafenstrasse 12<br>20457 Hamburg<br>Tax number DE 123",
             "Acme Tools<br>Industrieweg 4", "<th>Invoice date</th><td>2026-12-31</td>",
             "<th>Due date</th><td>2027-01-14</td>", "<th>Period</th><td>2026-12-14 to 2026-12-15</td>",
             "<tr><td>2026-12-14</td><td>Design</td><td class=\"n\">3,25</td><td class=\"n\">90,00\u00a0\u20ac</td>"
             "<td class=\"n\">292,50\u00a0\u20ac</td></tr>",
             // A line with no task is the timer's; its add-ins are a line of their own.
             "<tr><td>2026-12-15</td><td>Acme &lt;tools&gt;</td><td class=\"n\">0,75</td>",
             "<td class=\"n\">67,50\u00a0\u20ac</td></tr>",
             "<td class=\"addin\">Add-ins: Acme &lt;tools&gt;</td><td class=\"n\"></td><td class=\"n\"></td>"
             "<td class=\"n\">25,00\u00a0\u20ac</td>",
             "Subtotal</th><th class=\"n\">4,00</th><th></th><th class=\"n\">385,00\u00a0\u20ac</th>",
             "Tax 19%</th><th class=\"n\"></th><th></th><th class=\"n\">73,15\u00a0\u20ac</th>",
             "Total</th><th class=\"n\"></th><th></th><th class=\"n\">458,15\u00a0\u20ac</th>",
             "<p class=\"note\">Thank you.</p>", "IBAN DE02 1203"})
        EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
    // The dates asked for are the period, whatever the sessions.
    view.from = Date{2026, 12, 1}, view.to = Date{2026, 12, 31};
    // The same log again, now with a range in the view: the range replaces the days of the
    // sessions as the period.
    EXPECT_NE(InvoiceHtml({log}, view, invoice).find("<td>2026-12-01 to 2026-12-31</td>"), std::string::npos);
}

}  // namespace
}  // namespace report
