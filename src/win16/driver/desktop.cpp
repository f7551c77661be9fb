/*
 * Holds the one desktop peer: a new install destroys the previous one, null clears it.
 */
#include "driver/desktop.h"

namespace win16::driver {
namespace {

std::unique_ptr<DesktopPeer> installed;

}  // namespace

void InstallDesktop(std::unique_ptr<DesktopPeer> peer) { installed = std::move(peer); }

DesktopPeer* Desktop() { return installed.get(); }

}  // namespace win16::driver
