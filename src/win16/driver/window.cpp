/*
 * Creates window peers through the installed factory, forwarding request and events unchanged; the
 * caller owns the peer, or gets null without a factory.
 */
#include "driver/window.h"

namespace win16::driver {
namespace {

WindowPeerFactory installed = nullptr;

}  // namespace

void InstallWindowPeerFactory(WindowPeerFactory factory) { installed = factory; }

std::unique_ptr<WindowPeer> CreateWindowPeer(const PeerRequest& request, WindowEvents& events) {
    return installed ? installed(request, events) : nullptr;
}

}  // namespace win16::driver
