// The real file chooser.
#pragma once

#include <optional>
#include <string>

#include "commdlg/filedlg.h"
#include "win16/types.h"

namespace win16::qt {

struct ChosenFile {
    std::string path;
    size_t filter;  // the filter in force at OK
};

// Runs the chooser in the modal loop over owner; nullopt when cancelled.
std::optional<ChosenFile> RunFileChooser(HWND owner, const FileChooser& chooser);

}  // namespace win16::qt
