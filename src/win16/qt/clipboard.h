// The desktop clipboard, as the clipboard calls hand it over on closing.
#pragma once

#include <memory>

#include "driver/clipboard.h"

namespace win16::qt {

std::unique_ptr<driver::ClipboardPeer> MakeClipboardPeer();

}  // namespace win16::qt
