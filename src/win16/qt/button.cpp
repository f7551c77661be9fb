// The peer of a push button.
#include <QPushButton>

#include "qt/text.h"
#include "qt/widget_peer.h"
#include "qt/window_peers.h"

namespace win16::qt {
namespace {

// Holds the toolkit button and turns its clicks into Clicked events for the window.
class PushButtonPeer final : public WidgetPeer {
public:
    PushButtonPeer(const driver::PeerRequest& request, driver::WindowEvents& events) : WidgetPeer(request, events) {
        auto button = std::make_unique<QPushButton>();
        button_ = button.get();
        // Qt lets an auto-default button in a dialog take the default look when it gets the focus;
        // with that off, the look follows the style and SetDefaultLook.
        button_->setAutoDefault(false);
        // The low four bits of the style hold the button type: 0x50010001 & 0x0F gives 1, which is
        // BS_DEFPUSHBUTTON.
        button_->setDefault((request.style & 0x0F) == BS_DEFPUSHBUTTON);
        button_->setGeometry(request.x, request.y, std::max(request.width, 0), std::max(request.height, 0));
        QObject::connect(button_, &QPushButton::clicked, Context(), [this] { Events().Clicked(); });
        Attach(std::move(button));
    }

    void SetDefaultLook(bool isDefault) override {
        if (button_) button_->setDefault(isDefault);
    }

protected:
    void ShowText(const QString& text) override {
        if (button_) button_->setText(text);
    }

private:
    // Does not own the button, which was moved into Attach. It turns null when the widget is
    // destroyed, hence the checks before use.
    QPointer<QPushButton> button_;
};

}  // namespace

std::unique_ptr<driver::WindowPeer> MakePushButtonPeer(const driver::PeerRequest& request,
                                                       driver::WindowEvents& events) {
    return std::make_unique<PushButtonPeer>(request, events);
}

}  // namespace win16::qt
