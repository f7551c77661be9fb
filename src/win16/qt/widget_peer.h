// The peer of a window made of a toolkit widget: the base of the frame, the dialog and
// the controls' peers.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "driver/window.h"

namespace win16::qt {

// Marks a call from a toolkit event into the program. A widget destroyed during one
// goes only when the toolkit is done with it.
class ProgramCall {
public:
    ProgramCall();
    ~ProgramCall();
    ProgramCall(const ProgramCall&) = delete;
    ProgramCall& operator=(const ProgramCall&) = delete;
    static bool Active();
};

class WidgetPeer : public driver::WindowPeer {
public:
    WidgetPeer(const driver::PeerRequest& request, driver::WindowEvents& events);
    ~WidgetPeer() override;

    HWND Handle() const { return hwnd_; }
    driver::WindowEvents& Events() const { return events_; }
    QWidget* Widget() const { return widget_; }
    // Where the widgets of child windows go.
    virtual QWidget* ClientWidget() const { return widget_; }
    // The object that signal connections of this window hang on: they end with it.
    QObject* Context() const { return context_.get(); }

    void SetText(const std::string& text) override;
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override;
    void Show(int cmdShow) override;
    bool IsShown() const override;
    void Move(int x, int y, int width, int height) override;
    RECT WindowRect() const override;
    RECT ClientRect() const override;
    POINT ClientOrigin() const override;
    void Focus() override;
    void BringToTop() override;
    void Invalidate() override;
    void TypeCharacter(unsigned char c) override;
    void SetLabel(const std::string& label) override;
    void Detach() override;

protected:
    // Takes the widget; a child's goes into its parent's client widget. Keys and clicks
    // on it become this window's messages, unless the toolkit is to handle them itself
    // (a message box).
    void Attach(std::unique_ptr<QWidget> widget, bool takeInput = true);
    // Another widget whose keys and clicks are this window's.
    void TakeInputOf(QWidget* widget);
    // Shows a new text on the widget.
    virtual void ShowText(const QString& text);
    // The top-level window's peer: this one, or its parent's.
    WidgetPeer* TopLevel();

private:
    void TypePending();

    HWND hwnd_;
    HWND parent_;
    DWORD style_;
    std::string text_;
    driver::WindowEvents& events_;
    QPointer<QWidget> widget_;
    std::unique_ptr<QObject> context_;
    std::string pendingCharacter_;  // the bytes of a UTF-8 character so far
};

// The peer of a live window, or none.
WidgetPeer* PeerOf(HWND hwnd);
// The peer whose input a widget's events are, or none.
WidgetPeer* InputPeerOf(const QObject* object);
// The widget of a window, or none.
QWidget* WidgetOf(HWND hwnd);

}  // namespace win16::qt
