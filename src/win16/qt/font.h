// The toolkit font of a font as the program asked for it.
#pragma once

#include <QFont>

#include "driver/canvas.h"

namespace win16::qt {

// A positive height is the character cell (ascent and descent, internal leading
// included) in pixels, a negative one the character height, 0 the default size.
QFont RealizeFont(const FontSpec* request);

}  // namespace win16::qt
