// The file chooser as GetOpenFileName asks for it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "win16/types.h"

namespace win16::driver {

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

}  // namespace win16::driver
