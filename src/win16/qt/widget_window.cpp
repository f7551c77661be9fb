/*
 * Backs a window with a peer built on a toolkit widget: widget calls are passed on to that peer,
 * and a text shown on the peer comes back to the window's virtual ShowText.
 */
#include "qt/widget_window.h"

namespace win16::qt {

class WidgetWindow::Peer final : public WidgetPeer {
public:
    Peer(const driver::WindowSpec& spec, WidgetWindow& owner) : WidgetPeer(spec, owner), owner_(owner) {}
    using WidgetPeer::Attach;

protected:
    void ShowText(const QString& text) override { owner_.ShowText(text); }

private:
    WidgetWindow& owner_;
};

WidgetWindow::WidgetWindow(const CreateParams& params) : Window(params) {
    driver::WindowSpec spec;
    spec.hwnd = Handle();
    spec.text = params.text;
    spec.style = params.style;
    auto peer = std::make_unique<Peer>(spec, *this);
    // Taken before the move empties the unique_ptr; AdoptPeer receives the ownership, and peer_
    // only refers to the object.
    peer_ = peer.get();
    AdoptPeer(std::move(peer));
}

QWidget* WidgetWindow::Widget() const { return peer_->Widget(); }

QObject* WidgetWindow::Context() const { return peer_->Context(); }

void WidgetWindow::Attach(std::unique_ptr<QWidget> widget, bool takeInput) { peer_->Attach(std::move(widget), takeInput); }

}  // namespace win16::qt
