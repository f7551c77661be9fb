// The toolkit icon of an icon resource.
#pragma once

#include <QIcon>

#include "win16/types.h"

namespace win16::qt {

QIcon IconOf(HICON icon);

}  // namespace win16::qt
