// A top-level window of a class the program registered: a frame with the class menu
// and a client area that the program paints.
#pragma once

#include "user/window.h"

namespace win16 {

class FrameWindow : public Window {
public:
    explicit FrameWindow(const CreateParams& params);

    HMENU Menu() const override { return menu_; }
    bool PaintsItself() const override { return true; }
    void Invalidate(const RECT* rect, bool erase) override;
    LRESULT DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam) override;  // user/defwnd.cpp
    void Detach() override;

    void Resized(bool showing) override;
    void Moved() override;
    void CloseAsked() override;
    SIZE MinimumTrackSize() override;
    void MenuChosen(UINT id) override;

protected:
    // A dialog's frame: the kind and the rest of the request are the dialog's.
    FrameWindow(const CreateParams& params, driver::PeerRequest request);

    // Opens the drop-down (or chooses the command) of the bar whose mnemonic this is.
    void OpenMenuByMnemonic(char letter);
    // Opens the first drop-down, as F10 or Alt alone does.
    void OpenFirstMenu();

private:
    HMENU menu_ = nullptr;
    struct {
        WPARAM kind;
        int width, height;
    } lastSize_{~WPARAM{0}, -1, -1};
    POINT lastMove_{-1, -1};
};

}  // namespace win16
