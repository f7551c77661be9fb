// The peer of a check box or radio button.
#include "qt/check_button.h"
#include "qt/widget_peer.h"
#include "qt/window_peers.h"

namespace win16::qt {
namespace {

template <typename Button>
class CheckPeer final : public WidgetPeer {
public:
    CheckPeer(const driver::WindowSpec& spec, driver::WindowEvents& events) : WidgetPeer(spec, events) {
        auto button = std::make_unique<CheckButton<Button>>();
        button_ = button.get();
        button_->setGeometry(spec.x, spec.y, std::max(spec.width, 0), std::max(spec.height, 0));
        QObject::connect(button_, &QAbstractButton::clicked, Context(), [this] {
            ProgramCall call;
            Events().Clicked();
        });
        Attach(std::move(button));
    }

    bool Checked() const override { return button_ && button_->isChecked(); }
    void SetChecked(bool checked) override {
        if (button_) button_->setChecked(checked);
    }

protected:
    void ShowText(const QString& text) override {
        if (button_) button_->SetLabel(text);
    }

private:
    QPointer<CheckButton<Button>> button_;
};

}  // namespace

std::unique_ptr<driver::WindowPeer> MakeCheckPeer(const driver::WindowSpec& spec, driver::WindowEvents& events) {
    if (spec.kind == driver::PeerKind::RadioButton) return std::make_unique<CheckPeer<QRadioButton>>(spec, events);
    return std::make_unique<CheckPeer<QCheckBox>>(spec, events);
}

}  // namespace win16::qt
