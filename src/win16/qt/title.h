// The caption a top-level window shows.
#pragma once

#include <QString>
#include <QWidget>

namespace win16::qt {

// Sets the caption, and keeps an empty one empty: the toolkit would show the
// program's name in its place.
void ShowTitle(QWidget* window, const QString& text);

}  // namespace win16::qt
