// The peer of a single-line edit control.
#include "qt/edit_field.h"
#include "qt/widget_peer.h"
#include "qt/window_peers.h"

namespace win16::qt {
namespace {

// Joins the program's edit control to an EditField: calls go down to the field, and its changes
// come back as Edited events.
class EditPeer final : public WidgetPeer {
public:
    EditPeer(const driver::PeerRequest& request, driver::WindowEvents& events) : WidgetPeer(request, events) {
        // The plain pointer is taken first because Attach receives the ownership below.
        auto field = std::make_unique<EditField>((request.style & ES_AUTOHSCROLL) != 0);
        field_ = field.get();
        field_->SetBorder((request.style & WS_BORDER) != 0);
        field_->setGeometry(request.x, request.y, std::max(request.width, 0), std::max(request.height, 0));
        field_->SetAnsiText(request.text);
        // Set only after the initial text, which is therefore not reported as an edit.
        field_->onChange = [this] {
            // Stays in scope until Edited returns.
            ProgramCall call;
            Events().Edited();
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

protected:
    void ShowText(const QString&) override {}  // the field shows its own text

private:
    // Turns null when the widget is destroyed; from then on Text gives an empty string and the
    // setters do nothing.
    QPointer<EditField> field_;
};

}  // namespace

std::unique_ptr<driver::WindowPeer> MakeEditPeer(const driver::PeerRequest& request, driver::WindowEvents& events) {
    return std::make_unique<EditPeer>(request, events);
}

}  // namespace win16::qt
