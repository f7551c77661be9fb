// Opening a folder by a path that must hold no symbolic link, so that a folder swapped
// for a link after the path was approved leads nowhere.
#pragma once

#include <string>

#include "kernel/descriptor.h"

namespace win16 {

enum class FolderWalk {
    Kernel,      // one openat2 call that refuses every link; the components where the kernel has none
    Components,  // one component at a time, each opened without following a link
};

// A descriptor of the folder at the absolute path, usable for the *at calls; invalid with
// errno set (ELOOP where a component is a link).
Descriptor OpenFolderWithoutLinks(const std::string& folder, FolderWalk walk = FolderWalk::Kernel);

}  // namespace win16
