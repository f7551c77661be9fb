// The peer of a static control: a label, a black rectangle or an icon place.
#include "qt/static_control.h"
#include "qt/widget_peer.h"
#include "qt/window_peers.h"

namespace win16::qt {
namespace {

// Puts a StaticControl behind the peer interface. The base class does the placing, showing and
// enabling; only the text takes another way, since it must be painted rather than set as a window
// title.
class StaticPeer final : public WidgetPeer {
public:
    StaticPeer(const driver::PeerRequest& request, driver::WindowEvents& events) : WidgetPeer(request, events) {
        auto control = std::make_unique<StaticControl>(request.look, (request.style & WS_BORDER) != 0);
        // Kept before Attach, which shows the request's text through ShowText at once.
        control_ = control.get();
        // Negative sizes become 0, as in WidgetPeer::Move.
        control_->setGeometry(request.x, request.y, std::max(request.width, 0), std::max(request.height, 0));
        Attach(std::move(control));
    }

protected:
    void ShowText(const QString& text) override {
        if (control_) control_->SetText(text);
    }

private:
    QPointer<StaticControl> control_;
};

}  // namespace

std::unique_ptr<driver::WindowPeer> MakeStaticPeer(const driver::PeerRequest& request, driver::WindowEvents& events) {
    return std::make_unique<StaticPeer>(request, events);
}

}  // namespace win16::qt
