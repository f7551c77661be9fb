// The toolkit's window peers, by kind (driver/window.h).
#pragma once

#include <memory>

#include "driver/window.h"

namespace win16::qt {

std::unique_ptr<driver::WindowPeer> MakeFramePeer(const driver::WindowSpec& spec, driver::WindowEvents& events);
std::unique_ptr<driver::WindowPeer> MakeDialogPeer(const driver::WindowSpec& spec, driver::WindowEvents& events);
std::unique_ptr<driver::WindowPeer> MakePushButtonPeer(const driver::WindowSpec& spec, driver::WindowEvents& events);
std::unique_ptr<driver::WindowPeer> MakeCheckPeer(const driver::WindowSpec& spec, driver::WindowEvents& events);
std::unique_ptr<driver::WindowPeer> MakeEditPeer(const driver::WindowSpec& spec, driver::WindowEvents& events);
std::unique_ptr<driver::WindowPeer> MakeStaticPeer(const driver::WindowSpec& spec, driver::WindowEvents& events);
std::unique_ptr<driver::WindowPeer> MakeMessageBoxPeer(const driver::WindowSpec& spec, driver::WindowEvents& events);

// Installs the factory of the peers above and the dialog font (once at start-up).
void InstallWindowPeers();

}  // namespace win16::qt
