// Drawing on a window's backing image.
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>
#include <vector>

#include "driver/canvas.h"

namespace win16::qt {

// The canvas shows on the widget what it changed, when it goes. The image has 32 bits
// a pixel.
std::unique_ptr<Canvas> MakeImageCanvas(QImage& image, const std::vector<RECT>* clip, QWidget* shownOn);

}  // namespace win16::qt
