#include "pdf.h"

#include <dlfcn.h>
#include <langinfo.h>
#include <unistd.h>

#include <cstdint>

namespace report {
namespace {

// The folder of the running command.
std::string CommandFolder() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    std::string exe(path, static_cast<std::size_t>(n));
    return exe.substr(0, exe.rfind('/') + 1);
}

}  // namespace

Paper LocalePaper() {
    // The C library gives these numbers in the low word of the pointer it returns.
    auto word = [](nl_item item) {
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(nl_langinfo(item)));
    };
    return word(_NL_PAPER_WIDTH) == 216 && word(_NL_PAPER_HEIGHT) == 279 ? Paper::Letter : Paper::A4;
}

bool PdfReport(const PdfInput& input, std::string& pdf, std::string& error) {
    // Only these two places, never a search path: beside the command when it is run
    // from where it was built, and where it is installed beside it.
    const std::string folder = CommandFolder();
    void* module = nullptr;
    std::string problem;
    for (const char* place : {"kbx-report-pdf.so", KBX_PDF_MODULE}) {
        if (folder.empty()) break;
        module = dlopen((folder + place).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module) break;
        if (problem.empty() || access((folder + place).c_str(), F_OK) == 0) problem = dlerror();
    }
    if (!module) {
        error = "the PDF writer could not be loaded: " + (problem.empty() ? std::string("no command folder") : problem);
        return false;
    }
    const auto entry = reinterpret_cast<PdfEntry>(dlsym(module, kPdfEntry));
    if (!entry) {
        error = "the PDF writer could not be loaded: it has no entry";
        return false;
    }
    // The module stays loaded: the toolkit it brings cannot be unloaded cleanly.
    return entry(&input, &pdf, &error);
}

}  // namespace report
