// The toolkit icon of an icon resource.
#pragma once

#include <QIcon>
#include <QImage>
#include <cstddef>
#include <span>
#include <vector>

#include "win16/resource.h"

namespace win16::qt {

// None: the desktop's own application icon.
QIcon IconOf(const IconResource* icon);
// A window's icon: its drawings are decoded on a worker thread at once, while the
// window is made, for the desktop that takes every size as the window is first shown.
QIcon WindowIconOf(const IconResource* icon);
// An icon of PNG drawings that outlive it (the program's resources), decoded each time
// a size of it is drawn; a drawing whose header is no PNG is left out.
QIcon IconOfPngs(const std::vector<std::span<const unsigned char>>& pngs);

// A PNG of the program's own, read by the toolkit's built-in reader: asked by format
// alone, the toolkit would load every image plugin it has to ask each of them first.
QImage ReadPng(const unsigned char* data, size_t size);
QImage ReadPng(const QString& path);

}  // namespace win16::qt
