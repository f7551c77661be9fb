// The off-screen model of a window that paints itself: the texts its paints drew and
// where, as assistive technology reads them. A paint replaces what it painted over;
// what lies outside its region stays as the last paint there drew it.
#pragma once

#include <vector>

#include "driver/window.h"

namespace win16 {

class ScreenText {
public:
    // A paint of `region` drew `drawn` (each text where its ink is, client
    // coordinates); true when what the window shows as text changed.
    bool Painted(const std::vector<RECT>& region, const std::vector<driver::DrawnText>& drawn);
    // In reading order: top to bottom, then left to right.
    const std::vector<driver::DrawnText>& Lines() const { return lines_; }

private:
    std::vector<driver::DrawnText> lines_;
};

}  // namespace win16
