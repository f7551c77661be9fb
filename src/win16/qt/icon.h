// The toolkit icon of an icon resource.
#pragma once

#include <QIcon>
#include <QImage>
#include <cstddef>

#include "win16/resource.h"

namespace win16::qt {

// None: the desktop's own application icon.
QIcon IconOf(const IconResource* icon);

// A PNG of the program's own, read by the toolkit's built-in reader: asked by format
// alone, the toolkit would load every image plugin it has to ask each of them first.
QImage ReadPng(const unsigned char* data, size_t size);
QImage ReadPng(const QString& path);

}  // namespace win16::qt
