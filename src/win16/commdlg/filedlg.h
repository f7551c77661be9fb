// The file chooser as GetOpenFileName asks for it, and the checks a chosen name goes
// through, the same for the real dialog and an automated answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win16/types.h"

namespace win16 {

struct FileChooser {
    std::string title;
    std::string folder;                                        // where it starts
    std::string name;                                          // the name it starts with
    std::vector<std::pair<std::string, std::string>> filters;  // (description, patterns)
    size_t filter = 0;                                         // the one in force
    bool custom = false;  // filters[0] is the custom filter, index 0 of nFilterIndex
    DWORD flags = 0;
    std::string defaultExtension;
    size_t maxFile = 0;  // the result's buffer, NUL included
};

struct Choice {
    std::optional<std::string> path;  // the full path chosen, or
    std::string refusal;              // why the name was refused
};

// The checks of OK for a typed name (a relative one is taken in the chooser's folder).
Choice CheckChoice(const FileChooser& chooser, const std::string& typed);

}  // namespace win16
