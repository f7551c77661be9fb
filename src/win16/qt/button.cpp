// The push buttons of the "Button" class.
#include <QPushButton>

#include "qt/text.h"
#include "qt/widget_window.h"

namespace win16 {
namespace {

class PushButton : public qt::WidgetWindow {
public:
    explicit PushButton(const CreateParams& params) : WidgetWindow(params) {
        auto button = std::make_unique<QPushButton>();
        button_ = button.get();
        button_->setAutoDefault(false);
        button_->setDefault((params.style & 0x0F) == BS_DEFPUSHBUTTON);
        button_->setGeometry(params.x, params.y, std::max(params.width, 0), std::max(params.height, 0));
        // A click tells the parent at once, as the button's own procedure would.
        QObject::connect(button_, &QPushButton::clicked, Context(), [this] { NotifyParent(BN_CLICKED); });
        Attach(std::move(button));
    }

    LRESULT DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // A dialog moves the default look from button to button as the focus moves.
        if (msg == BM_SETSTYLE) {
            SetStyle((Style() & ~DWORD{0x0F}) | (wParam & 0x0F));
            if (button_) button_->setDefault((wParam & 0x0F) == BS_DEFPUSHBUTTON);
            return 0;
        }
        return WidgetWindow::DefaultProc(msg, wParam, lParam);
    }

protected:
    void ShowText(const QString& text) override {
        if (button_) button_->setText(text);
    }

private:
    QPointer<QPushButton> button_;
};

}  // namespace

std::unique_ptr<Window> MakePushButton(const CreateParams& params) {
    const DWORD kind = params.style & 0x0F;
    if (kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON) return nullptr;
    return std::make_unique<PushButton>(params);
}

}  // namespace win16
