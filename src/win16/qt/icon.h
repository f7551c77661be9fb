// The toolkit icon of an icon resource.
#pragma once

#include <QIcon>

#include "win16/resource.h"

namespace win16::qt {

// None: the desktop's own application icon.
QIcon IconOf(const IconResource* icon);

}  // namespace win16::qt
