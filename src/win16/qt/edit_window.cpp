// The "Edit" class: single-line edit controls.
#include "qt/edit_field.h"
#include "qt/widget_window.h"
#include "user/edit.h"

namespace win16 {
namespace {

class EditWindow final : public qt::WidgetWindow, public EditControl {
public:
    explicit EditWindow(const CreateParams& params) : WidgetWindow(params) {
        auto field = std::make_unique<qt::EditField>((params.style & ES_AUTOHSCROLL) != 0);
        field_ = field.get();
        field_->SetBorder((params.style & WS_BORDER) != 0);
        field_->setGeometry(params.x, params.y, std::max(params.width, 0), std::max(params.height, 0));
        field_->SetAnsiText(params.text);
        field_->onChange = [this] {
            qt::ProgramCall call;
            NotifyParent(EN_CHANGE);
        };
        Attach(std::move(field));
    }

    std::string Text() const override { return field_ ? field_->AnsiText() : std::string(); }
    void SetText(const std::string& text) override {
        if (field_) field_->SetAnsiText(text);
    }
    void LimitText(size_t bytes) override {
        if (field_) field_->SetLimit(bytes);
    }
    void SelectText(int start, int end) override {
        if (field_) field_->SelectBytes(start, end);
    }

    LRESULT DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (auto result = EditMessage(*this, msg, wParam, lParam)) return *result;
        return WidgetWindow::DefaultProc(msg, wParam, lParam);
    }

protected:
    void ShowText(const QString&) override {}  // the field shows its own text

private:
    QPointer<qt::EditField> field_;
};

}  // namespace

std::unique_ptr<Window> MakeEdit(const CreateParams& params) { return std::make_unique<EditWindow>(params); }

}  // namespace win16
