// Check boxes and radio buttons of the "Button" class.
#include "qt/check_button.h"
#include "qt/widget_window.h"
#include "user/button.h"

namespace win16 {
namespace {

template <typename Button>
class CheckWindow final : public qt::WidgetWindow, public CheckControl {
public:
    explicit CheckWindow(const CreateParams& params) : WidgetWindow(params) {
        auto button = std::make_unique<qt::CheckButton<Button>>();
        button_ = button.get();
        button_->setGeometry(params.x, params.y, std::max(params.width, 0), std::max(params.height, 0));
        QObject::connect(button_, &QAbstractButton::clicked, Context(), [this] {
            qt::ProgramCall call;
            ClickCheckButton(*this);
        });
        Attach(std::move(button));
    }

    bool Checked() const override { return button_ && button_->isChecked(); }
    void SetChecked(bool checked) override {
        if (button_) button_->setChecked(checked);
    }

    LRESULT DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (auto result = CheckButtonMessage(*this, msg, wParam)) return *result;
        return WidgetWindow::DefaultProc(msg, wParam, lParam);
    }

protected:
    void ShowText(const QString& text) override {
        if (button_) button_->SetLabel(text);
    }

private:
    QPointer<qt::CheckButton<Button>> button_;
};

}  // namespace

std::unique_ptr<Window> MakeCheckButton(const CreateParams& params) {
    switch (params.style & 0x0F) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
            return std::make_unique<CheckWindow<QCheckBox>>(params);
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return std::make_unique<CheckWindow<QRadioButton>>(params);
        default:
            return nullptr;
    }
}

}  // namespace win16
