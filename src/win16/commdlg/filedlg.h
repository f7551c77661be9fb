// The file chooser as GetOpenFileName asks for it, and the checks a chosen name goes
// through, the same for the real dialog and an answer a test gives.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "driver/file_chooser.h"

namespace win16 {

using driver::FileChooser;

struct Choice {
    std::optional<std::string> path;  // the full path chosen, or
    std::string refusal;              // why the name was refused
};

// The checks of OK for a typed name (a relative one is taken in the chooser's folder).
Choice CheckChoice(const FileChooser& chooser, const std::string& typed);

}  // namespace win16
