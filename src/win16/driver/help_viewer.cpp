/*
 * Passes the caller's events to the installed factory and hands over ownership of the viewer, or
 * returns null.
 */
#include "driver/help_viewer.h"

namespace win16::driver {
namespace {

HelpViewerFactory installed = nullptr;

}  // namespace

void InstallHelpViewerFactory(HelpViewerFactory factory) { installed = factory; }

std::unique_ptr<HelpViewerPeer> CreateHelpViewer(HelpEvents& events) { return installed ? installed(events) : nullptr; }

}  // namespace win16::driver
