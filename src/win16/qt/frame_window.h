// A top-level window of a class the program registered: a frame with the class menu
// and a client area that shows the window's backing image.
#pragma once

#include <QImage>
#include <QRegion>
#include <memory>

#include "qt/menubar.h"
#include "qt/widget_window.h"

namespace win16::qt {

class FrameWidget;
class ClientArea;

class FrameWindow : public WidgetWindow {
public:
    explicit FrameWindow(const CreateParams& params);
    ~FrameWindow() override;

    QWidget* ClientWidget() const override;
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override { return enabled_; }
    void Show(int cmdShow) override;
    bool IsMinimized() const override;
    bool IsMaximized() const override;
    void Move(int x, int y, int width, int height, bool repaint) override;
    RECT WindowRect() const override;
    RECT ClientRect() const override;
    void Focus() override;
    void SetTopmost(bool topmost) override;
    bool IsTopmost() const override;
    HMENU Menu() const override;
    bool PaintsItself() const override { return true; }
    void Invalidate(const RECT* rect, bool erase) override;
    std::unique_ptr<Canvas> OpenCanvas(const std::vector<RECT>* clip) override;
    LRESULT DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void Detach() override;

    MenuBar* Bar() const { return bar_.get(); }
    // The backing image of the client area, as the program last drew it.
    const QImage& Image() const { return image_; }

    // From the frame widget.
    void Layout();
    void StateChanged();
    void Moved();
    void CloseRequested();

private:
    void SendSize(bool always);
    void ApplyOuterSize();
    void ApplyMinimumSize();

    FrameWidget* frame_ = nullptr;
    ClientArea* client_ = nullptr;
    std::unique_ptr<MenuBar> bar_;
    QImage image_;
    bool enabled_ = true;
    struct {
        WPARAM kind;
        int width, height;
    } lastSize_{~WPARAM{0}, -1, -1};
    POINT lastMove_{-1, -1};
    Qt::WindowStates lastState_;
    QSize outerSize_;                // asked before the frame was known
    QSize minimumOuter_;             // the program's smallest size for the user's drag
    QSize movedBelow_;               // a move of the program's smaller than that
    QRect placed_;                   // the program's last placement
    QRect restoreTo_;                // shown minimized or maximized: where restoring puts it
    bool awaitingGeometry_ = false;  // maximized or restored: the new size is on its way
};

}  // namespace win16::qt
