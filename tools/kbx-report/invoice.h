// The settings of an invoice: who bills whom, its number, dates, tax and note.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "calendar.h"

namespace report {

struct Party {
    std::string name;
    std::vector<std::string> address;  // a line each
};

struct Invoice {
    Party from, client;
    std::string taxNumber;
    std::vector<std::string> bank, note;  // a line each
    std::string number;
    Date date, due;
    int taxRate = 0;  // in hundredths of a percent: 19% is 1900
};

// Reads the settings file TEXT (UTF-8), named NAME in messages. On a fault, `error` says
// where and which key: "invoice.ini:4: [Invoice] TaxRate: ...".
bool ParseInvoice(const std::string& text, const std::string& name, Invoice& invoice, std::string& error);

// Reads and parses the settings file at PATH, a regular file of at most 64 KiB.
bool ReadInvoice(const std::string& path, Invoice& invoice, std::string& error);

// The tax on CENTS at the invoice's rate, half a cent rounded away from zero.
std::int64_t TaxCents(std::int64_t cents, int taxRate);

}  // namespace report
