// The peer of a push button.
#include <QPainter>
#include <QPushButton>

#include "qt/text.h"
#include "qt/widget_peer.h"
#include "qt/window_peers.h"

namespace win16::qt {
namespace {

// The button with the focus shows it by a dotted frame inside its edge, whatever the
// style and the colours: the default look alone follows the focus too.
class PushButton final : public QPushButton {
protected:
    void paintEvent(QPaintEvent* e) override {
        QPushButton::paintEvent(e);
        if (!hasFocus()) return;
        QPainter painter(this);
        QPen pen(palette().color(QPalette::ButtonText), 1, Qt::DotLine);
        painter.setPen(pen);
        constexpr int kInset = 4;
        painter.drawRect(rect().adjusted(kInset, kInset, -kInset - 1, -kInset - 1));
    }
};

class PushButtonPeer final : public WidgetPeer {
public:
    PushButtonPeer(const driver::PeerRequest& request, driver::WindowEvents& events) : WidgetPeer(request, events) {
        auto button = std::make_unique<PushButton>();
        button_ = button.get();
        button_->setAutoDefault(false);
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
