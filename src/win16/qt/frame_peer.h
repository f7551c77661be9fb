// The peer of a frame window: a top-level widget with the menu bar and a client area
// that shows the window's backing image.
#pragma once

#include <QImage>
#include <QRegion>
#include <memory>
#include <vector>

#include "qt/menubar.h"
#include "qt/widget_peer.h"

namespace win16::qt {

class FrameWidget;
class ClientArea;

class FramePeer : public WidgetPeer {
public:
    FramePeer(const driver::PeerRequest& request, driver::WindowEvents& events);
    ~FramePeer() override;

    QWidget* ClientWidget() const override;
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override { return enabled_; }
    void Show(int cmdShow) override;
    bool IsMinimized() const override;
    bool IsMaximized() const override;
    void Move(int x, int y, int width, int height) override;
    RECT WindowRect() const override;
    void Focus() override;
    void PlaceFrame(POINT corner) override;
    RECT WorkAreaAt(POINT point) const override;
    void SetTopmost(bool topmost) override;
    void BringToTop() override;
    bool IsTopmost() const override;
    void Invalidate() override;
    std::unique_ptr<driver::Canvas> OpenCanvas(const std::vector<RECT>* clip) override;
    void SetMenuItem(UINT id, bool checked, bool grayed) override;
    void OpenMenu(size_t index) override;
    void ShowDrawnText(const std::vector<driver::DrawnText>& lines) override;
    void Detach() override;

    // What the program's paints show as text, in reading order.
    const std::vector<driver::DrawnText>& DrawnTexts() const { return drawn_; }

    MenuBar* Bar() const { return bar_.get(); }
    // The backing image of the client area, as the program last drew it.
    const QImage& Image() const { return image_; }

    // From the frame widget.
    void Layout();
    void StateChanged();
    void Moved();
    void CloseRequested();
    void ColoursChanged();

private:
    void ApplyOuterSize();
    void ApplyMinimumSize();

    FrameWidget* frame_ = nullptr;
    ClientArea* client_ = nullptr;
    std::unique_ptr<MenuBar> bar_;
    QImage image_;
    std::vector<driver::DrawnText> drawn_;
    QColor background_;
    bool enabled_ = true;
    bool shown_ = false;  // shown once: the program has heard the first size
    Qt::WindowStates lastState_;
    QSize outerSize_;                // asked before the frame was known
    QSize minimumOuter_;             // the program's smallest size for the user's drag
    QSize movedBelow_;               // a move of the program's smaller than that
    QRect placed_;                   // the program's last placement
    QRect restoreTo_;                // shown minimized or maximized: where restoring puts it
    bool awaitingGeometry_ = false;  // maximized or restored: the new size is on its way
};

// The frame peer of a window, or none.
FramePeer* FramePeerOf(HWND hwnd);

}  // namespace win16::qt
