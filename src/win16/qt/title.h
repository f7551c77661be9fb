// The title bar of a top-level window: its caption and its buttons.
#pragma once

#include <QString>
#include <QWidget>

namespace win16::qt {

// Sets the caption, and keeps an empty one empty: the toolkit would show the
// program's name in its place.
void ShowTitle(QWidget* window, const QString& text);

// Tells the window manager, through the Motif hints, that the shown window has a
// title bar with no minimize or maximize button, and a close box and a window menu
// only when it is closable. The toolkit leaves the decorations of a window without a
// close box unsaid, which reads as "all of them".
void ShowFixedFrame(QWidget* window, bool closable);

}  // namespace win16::qt
