// The toolkit's window peers, by kind (driver/window.h).
#pragma once

#include <memory>

#include "driver/window.h"

namespace win16::qt {

std::unique_ptr<driver::WindowPeer> MakeFramePeer(const driver::PeerRequest& request, driver::WindowEvents& events);
std::unique_ptr<driver::WindowPeer> MakeDialogPeer(const driver::PeerRequest& request, driver::WindowEvents& events);
std::unique_ptr<driver::WindowPeer> MakePushButtonPeer(const driver::PeerRequest& request,
                                                       driver::WindowEvents& events);
std::unique_ptr<driver::WindowPeer> MakeCheckPeer(const driver::PeerRequest& request, driver::WindowEvents& events);
std::unique_ptr<driver::WindowPeer> MakeEditPeer(const driver::PeerRequest& request, driver::WindowEvents& events);
std::unique_ptr<driver::WindowPeer> MakeStaticPeer(const driver::PeerRequest& request, driver::WindowEvents& events);
std::unique_ptr<driver::WindowPeer> MakeMessageBoxPeer(const driver::PeerRequest& request,
                                                       driver::WindowEvents& events);

// Installs the factory of the peers above and the dialog font (once at start-up).
void InstallWindowPeers();

}  // namespace win16::qt
