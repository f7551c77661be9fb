// The file chooser as GetOpenFileName asks for it, and the checks a chosen name goes
// through, the same for the real dialog and an answer a test gives.
#pragma once

#include <optional>
#include <string>

#include "driver/file_chooser.h"

namespace win16 {

using driver::Choice;
using driver::ChosenFile;
using driver::FileChooser;

// The checks of OK for a typed name (a relative one is taken in the chooser's folder).
Choice CheckChoice(const FileChooser& chooser, const std::string& typed);

// Runs the desktop's chooser in the modal loop over owner; nullopt when cancelled, or
// when there is no desktop to show it on.
std::optional<ChosenFile> RunFileChooser(HWND owner, const FileChooser& chooser);

}  // namespace win16
