// The peer of a check box or radio button.
#include "qt/check_button.h"
#include "qt/widget_peer.h"
#include "qt/window_peers.h"

namespace win16::qt {
namespace {

template <typename Button>
class CheckPeer final : public WidgetPeer {
public:
    CheckPeer(const driver::PeerRequest& request, driver::WindowEvents& events) : WidgetPeer(request, events) {
        auto button = std::make_unique<CheckButton<Button>>();
        button_ = button.get();
        button_->setGeometry(request.x, request.y, std::max(request.width, 0), std::max(request.height, 0));
        // CheckButton leaves nextCheckState empty, so when the click arrives here isChecked still
        // gives the old value; it changes through SetChecked.
        QObject::connect(button_, &QAbstractButton::clicked, Context(), [this] {
            ProgramCall call;
            Events().Clicked();
        });
        Attach(std::move(button));
    }

    // Reads as unchecked once the widget is gone.
    bool Checked() const override { return button_ && button_->isChecked(); }
    void SetChecked(bool checked) override {
        if (button_) button_->setChecked(checked);
    }

protected:
    void ShowText(const QString& text) override {
        // SetLabel and not setText: Qt makes a shortcut out of an "&" in the text, and SetLabel
        // drops it again.
        if (button_) button_->SetLabel(text);
    }

private:
    QPointer<CheckButton<Button>> button_;
};

}  // namespace

std::unique_ptr<driver::WindowPeer> MakeCheckPeer(const driver::PeerRequest& request, driver::WindowEvents& events) {
    // Kinds other than RadioButton become check boxes, so a new kind needs its own branch here.
    if (request.kind == driver::PeerKind::RadioButton)
        return std::make_unique<CheckPeer<QRadioButton>>(request, events);
    return std::make_unique<CheckPeer<QCheckBox>>(request, events);
}

}  // namespace win16::qt
