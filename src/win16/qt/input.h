// Keys and clicks on the program's widgets become messages in the program's queue.
#pragma once

#include <QEvent>
#include <QWidget>

#include "win16/types.h"

namespace win16::qt {

class WidgetPeer;

// Installs the application-wide filter (once).
void InstallInputFilter();
void RegisterInputWidget(QWidget* widget, WidgetPeer* window);
void UnregisterInputWidgets(WidgetPeer* window);
// Sends an event to a widget past the filter, as the window's default procedure does.
void SendPastFilter(QWidget* widget, QEvent* event);
// The virtual key of a toolkit key, 0 when it has none.
WPARAM VirtualKeyOf(int qtKey);

}  // namespace win16::qt
