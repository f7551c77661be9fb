// The Qt driver of a console program: the event loop and the bus, on Qt's core alone.
#include "qt/dde_bus.h"
#include "qt/eventloop.h"

namespace win16::qt {
namespace {

// A console program runs on this driver instead of the desktop's from its start: it
// never makes the desktop's application object nor connects to a display, and the API
// side finds no peer of the desktop (no windows, boxes, clipboard or panel).
[[maybe_unused]] const bool installed = (InstallDdeBus(), InstallEventLoop(), true);

}  // namespace
}  // namespace win16::qt
