/*
 * Picks the maker for each kind of window the driver asks for, and hands that choice and the
 * dialog font to the driver layer.
 */
#include "qt/window_peers.h"

#include "qt/dialog_font.h"

namespace win16::qt {
namespace {

std::unique_ptr<driver::WindowPeer> MakePeer(const driver::PeerRequest& request, driver::WindowEvents& events) {
    switch (request.kind) {
        case driver::PeerKind::Frame:
            return MakeFramePeer(request, events);
        case driver::PeerKind::Dialog:
            return MakeDialogPeer(request, events);
        case driver::PeerKind::PushButton:
            return MakePushButtonPeer(request, events);
        // Both kinds go to one maker, which still receives the whole request and so can read the
        // kind from it.
        case driver::PeerKind::CheckBox:
        case driver::PeerKind::RadioButton:
            return MakeCheckPeer(request, events);
        case driver::PeerKind::Edit:
            return MakeEditPeer(request, events);
        case driver::PeerKind::Static:
            return MakeStaticPeer(request, events);
        case driver::PeerKind::MessageBox:
            return MakeMessageBoxPeer(request, events);
    }
    // A kind without a case above ends here with an empty pointer.
    return nullptr;
}

}  // namespace

void InstallWindowPeers() {
    driver::InstallWindowPeerFactory(MakePeer);
    driver::InstallDialogFont(MakeDialogFont());
}

}  // namespace win16::qt
