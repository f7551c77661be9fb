#include "qt/window_peers.h"

#include "qt/dialog_font.h"

namespace win16::qt {
namespace {

std::unique_ptr<driver::WindowPeer> MakePeer(const driver::WindowSpec& spec, driver::WindowEvents& events) {
    switch (spec.kind) {
        case driver::PeerKind::Frame:
            return MakeFramePeer(spec, events);
        case driver::PeerKind::Dialog:
            return MakeDialogPeer(spec, events);
        case driver::PeerKind::PushButton:
            return MakePushButtonPeer(spec, events);
        case driver::PeerKind::CheckBox:
        case driver::PeerKind::RadioButton:
            return MakeCheckPeer(spec, events);
        case driver::PeerKind::Edit:
            return MakeEditPeer(spec, events);
        case driver::PeerKind::Static:
            return MakeStaticPeer(spec, events);
        case driver::PeerKind::MessageBox:
            return MakeMessageBoxPeer(spec, events);
    }
    return nullptr;
}

}  // namespace

void InstallWindowPeers() {
    driver::InstallWindowPeerFactory(MakePeer);
    driver::InstallDialogFont(MakeDialogFont());
}

}  // namespace win16::qt
