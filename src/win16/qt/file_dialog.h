// The real file chooser, shown without blocking; the loop runs in commdlg/.
#pragma once

#include <memory>

#include "driver/file_chooser.h"

namespace win16::qt {

std::unique_ptr<driver::FileChooserPeer> MakeFileChooser(const driver::FileChooser& chooser,
                                                         driver::FileChooserEvents& events);

}  // namespace win16::qt
