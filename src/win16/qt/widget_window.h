// The window of a message box: a window whose peer is a toolkit widget made here.
#pragma once

#include <QWidget>
#include <memory>

#include "qt/widget_peer.h"
#include "user/window.h"

namespace win16::qt {

class WidgetWindow : public Window {
public:
    explicit WidgetWindow(const CreateParams& params);

    QWidget* Widget() const;
    // The object that signal connections of this window hang on: they end with it.
    QObject* Context() const;

protected:
    // Takes the widget. Keys and clicks on it become this window's messages, unless the
    // toolkit is to handle them itself.
    void Attach(std::unique_ptr<QWidget> widget, bool takeInput = true);
    // Shows a new text on the widget.
    virtual void ShowText(const QString&) {}

private:
    class Peer;
    Peer* peer_;
};

}  // namespace win16::qt
