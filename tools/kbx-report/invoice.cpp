/*
 * Reads an invoice's settings from an INI-like text and works out its tax. ReadInvoice loads a
 * file of limited size, converts it to UTF-8 and hands it to ParseInvoice, which looks up each
 * setting in a table of known keys. Required keys and the due date are checked after the last
 * line, because keys may come in any order. The first fault ends the work with false and one
 * message, and the Invoice may then be partly filled.
 */
#include "invoice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "task_text.h"

namespace report {
namespace {

// A CR counts as blank, so files with CRLF line endings parse the same. Text of blanks alone gives
// an empty string.
std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The keys a settings file may hold; those that are lists take one line a time.
struct Key {
    const char* section;
    const char* name;
    // A key that is not a list may be set once; a required one must have been seen by the end of
    // the text.
    bool list, required;
};
// The order matters: ParseInvoice keeps the line numbers in a parallel array and reads Due and
// DueDays as entries 8 and 9. Neither is marked required, because exactly one of the two is asked
// for separately.
constexpr std::array<Key, 12> kKeys = {{
    {"From", "Name", false, true},
    {"From", "Address", true, true},
    {"From", "TaxNumber", false, false},
    {"From", "Bank", true, false},
    {"Client", "Name", false, true},
    {"Client", "Address", true, true},
    {"Invoice", "Number", false, true},
    {"Invoice", "Date", false, true},
    {"Invoice", "Due", false, false},
    {"Invoice", "DueDays", false, false},
    {"Invoice", "TaxRate", false, true},
    {"Invoice", "Note", true, false},
}};

// A percentage of at most two decimals from 0 to 100, in hundredths.
bool ParsePercent(const std::string& text, int& hundredths) {
    std::size_t at = 0;
    long whole = 0;
    int decimals = 0, fraction = 0;
    // Stops after three digits, so the sum stays small. In "1000" the fourth digit is left over
    // and fails the test for the end of the text.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && at < 3; ++at) whole = whole * 10 + (text[at] - '0');
    if (at == 0) return false;
    if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9' && decimals < 2; ++at, ++decimals)
            fraction = fraction * 10 + (text[at] - '0');
        if (decimals == 0) return false;
    }
    if (at != text.size()) return false;
    // Pads to hundredths: "7.7" has fraction 7, which becomes 70, and the result is 770. Without
    // this it would count as 7.07.
    for (; decimals < 2; ++decimals) fraction *= 10;
    hundredths = static_cast<int>(whole) * 100 + fraction;
    // Refuses "100.01", which comes to 10001. The output has been written by then, so it means
    // nothing when the result is false.
    return hundredths <= 10000;
}

}  // namespace

bool ParseInvoice(const std::string& text, const std::string& name, Invoice& invoice, std::string& error) {
    invoice = Invoice{};
    std::string section;
    std::array<int, kKeys.size()> seen{};  // the line each key was last set on
    int dueDays = 0;
    long number = 0;
    // Uses the current value of `number`, so checks after the loop set it to the line they blame
    // before calling this.
    auto fail = [&](const std::string& what) {
        error = name + ":" + std::to_string(number) + ": " + what;
        return false;
    };
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = Trim(text.substr(at, end - at));
        at = end + 1;
        ++number;
        // A byte order mark would hide the "[" of a section on the first line.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line = Trim(line.substr(3));
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            // A lone "[" fails here too, so size() - 2 below cannot wrap around.
            if (line.back() != ']') return fail("a section is written [Name]");
            section = Trim(line.substr(1, line.size() - 2));
            if (section != "From" && section != "Client" && section != "Invoice")
                return fail("unknown section [" + Printable(section) + "]: the sections are [From], [Client] and [Invoice]");
            continue;
        }
        // The first "=" splits the line, so a value may itself contain "=".
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) return fail("not a setting: a line is Key=Value");
        const std::string key = Trim(line.substr(0, equals)), value = Printable(Trim(line.substr(equals + 1)));
        if (section.empty()) return fail(Printable(key) + " is before any section");
        const auto found = std::find_if(kKeys.begin(), kKeys.end(),
                                        [&](const Key& k) { return section == k.section && key == k.name; });
        const std::string where = "[" + section + "] " + Printable(key);
        if (found == kKeys.end()) return fail("unknown key " + where);
        const std::size_t index = static_cast<std::size_t>(found - kKeys.begin());
        // Lines count from 1, so 0 in `seen` means not set.
        if (!found->list && seen[index]) return fail(where + " is set twice, also on line " + std::to_string(seen[index]));
        seen[index] = static_cast<int>(number);
        // The code below relies on this when it looks at the value's first and last characters.
        if (value.empty()) return fail(where + " is empty");
        if (value.size() > 200) return fail(where + " is longer than 200 bytes");
        // The last branch of each section takes whatever key remains, so a key added to the table
        // needs its own branch here, or it lands in bank, address or note.
        const std::string k = found->name;
        if (section == "From") {
            if (k == "Name") invoice.from.name = value;
            else if (k == "Address") invoice.from.address.push_back(value);
            else if (k == "TaxNumber") invoice.taxNumber = value;
            else invoice.bank.push_back(value);
        } else if (section == "Client") {
            if (k == "Name") invoice.client.name = value;
            else invoice.client.address.push_back(value);
        } else if (k == "Number") {
            invoice.number = value;
        } else if (k == "Date" || k == "Due") {
            if (!ParseDayText(value, k == "Date" ? invoice.date : invoice.due))
                return fail(where + ": '" + value + "' is not a date as YYYY-MM-DD");
        } else if (k == "DueDays") {
            char* stop = nullptr;
            const long days = std::strtol(value.c_str(), &stop, 10);
            // Signs are refused by hand because strtol accepts them. A number too large for long
            // comes back as the largest long and fails the limit.
            if (*stop != '\0' || value[0] == '-' || value[0] == '+' || days > 366)
                return fail(where + ": '" + value + "' is not a number of days from 0 to 366");
            dueDays = static_cast<int>(days);
        } else if (k == "TaxRate") {
            std::string percent = value;
            if (percent.back() == '%') percent = Trim(percent.substr(0, percent.size() - 1));
            if (!ParsePercent(percent, invoice.taxRate))
                return fail(where + ": '" + value + "' is not a percentage from 0 to 100, such as 19 or 7.7");
        } else {
            invoice.note.push_back(value);
        }
    }
    number = 0;
    auto missing = [&](const char* s, const char* k) {
        error = name + ": [" + std::string(s) + "] " + k + " is missing";
        return false;
    };
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        if (kKeys[i].required && !seen[i]) return missing(kKeys[i].section, kKeys[i].name);
    const int dueAt = seen[8], daysAt = seen[9];
    if (!dueAt && !daysAt) return missing("Invoice", "Due");
    if (dueAt && daysAt) {
        number = std::max(dueAt, daysAt);
        return fail("[Invoice] Due and DueDays are both set: the invoice is due on one date");
    }
    // Done after the loop, since Date may stand below DueDays. A Date of 2024-03-01 with 30 days
    // is due on 2024-03-31.
    if (daysAt) invoice.due = AddDays(invoice.date, dueDays);
    if (invoice.due < invoice.date) {
        // DueDays is never negative, so a due date before Date comes from Due, and its line is
        // named.
        number = dueAt;
        return fail("[Invoice] Due: " + DayText(invoice.due) + " is before the invoice's Date " + DayText(invoice.date));
    }
    return true;
}

bool ReadInvoice(const std::string& path, Invoice& invoice, std::string& error) {
    const std::string name = Printable(ToUtf8(path));
    constexpr std::size_t kLimit = 64 * 1024;
    // O_NONBLOCK keeps the open from waiting for a writer if the path is a FIFO, which is then
    // refused as not a regular file.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st = {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        // The message is made before close, which may change errno.
        error = name + ": " + std::strerror(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    // One byte more than the limit, so a longer file shows itself by filling it.
    std::string text(kLimit + 1, '\0');
    ssize_t got = S_ISREG(st.st_mode) ? read(fd, text.data(), text.size()) : -1;
    close(fd);
    if (!S_ISREG(st.st_mode) || got < 0 || static_cast<std::size_t>(got) > kLimit) {
        error = name + ": not an invoice settings file (a text file of at most 64 KiB)";
        return false;
    }
    text.resize(static_cast<std::size_t>(got));
    return ParseInvoice(ToUtf8(text), name, invoice, error);
}

std::int64_t TaxCents(std::int64_t cents, int taxRate) {
    // In two parts, so no product leaves the type: whole ten-thousands, then the rest.
    const std::int64_t whole = cents / 10000, rest = cents % 10000 * taxRate;
    // For 12345 cents at 1900, the whole part gives 1 * 1900 and the rest 2345 * 1900 = 4455500,
    // which rounds to 446: 2346 cents. The rest has the sign of the amount, so -50 cents gives
    // -9.5 and rounds to -10.
    return whole * taxRate + (rest + (rest < 0 ? -5000 : 5000)) / 10000;
}

}  // namespace report
