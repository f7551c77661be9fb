// The PDF form of the page. It is drawn by a module of its own, loaded only when a PDF
// is asked for, so the other forms start without the toolkit.
#pragma once

#include <string>
#include <vector>

#include "formats.h"

namespace report {

enum class Paper { A4, Letter };

// What the module is given: the page's content, as for the web page.
struct PdfInput {
    const std::vector<LogReport>* logs;
    const View* view;
    const Invoice* invoice;  // none for the report
    Paper paper;
};

// The paper of the locale's LC_PAPER: Letter where its sheet is 216 by 279 mm, else A4.
Paper LocalePaper();

// Loads the module from beside the command, or from where it is installed, and has it
// draw INPUT into `pdf`; else says why in `error`.
bool PdfReport(const PdfInput& input, std::string& pdf, std::string& error);

// The module's one entry: its name, and its type.
constexpr const char kPdfEntry[] = "kbx_report_pdf";
using PdfEntry = bool (*)(const PdfInput* input, std::string* pdf, std::string* error);

}  // namespace report
