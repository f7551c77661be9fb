// The "Static" class: labels, black rectangles and icon places.
#include "qt/static_control.h"
#include "qt/widget_window.h"
#include "user/static.h"

namespace win16 {
namespace {

class StaticWindow final : public qt::WidgetWindow {
public:
    explicit StaticWindow(const CreateParams& params) : WidgetWindow(params) {
        auto control = std::make_unique<qt::StaticControl>(StaticKindOf(params.style), (params.style & WS_BORDER) != 0);
        control_ = control.get();
        control_->setGeometry(params.x, params.y, std::max(params.width, 0), std::max(params.height, 0));
        Attach(std::move(control));
    }

protected:
    void ShowText(const QString& text) override {
        if (control_) control_->SetText(text);
    }

private:
    QPointer<qt::StaticControl> control_;
};

}  // namespace

std::unique_ptr<Window> MakeStatic(const CreateParams& params) { return std::make_unique<StaticWindow>(params); }

}  // namespace win16
