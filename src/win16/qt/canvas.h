// Drawing on a window's backing image.
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>
#include <vector>

#include "gdi/canvas.h"

namespace win16::qt {

// The canvas shows what it drew on the widget when it goes.
std::unique_ptr<Canvas> MakeImageCanvas(QImage& image, const std::vector<RECT>* clip, QWidget* shownOn);

}  // namespace win16::qt
