// The invalid region of a window that paints itself: what the next WM_PAINT covers.
#pragma once

#include <vector>

#include "win16/types.h"

namespace win16 {

bool IsEmptyRect(const RECT& r);
RECT IntersectRects(const RECT& a, const RECT& b);
RECT UnionBounds(const RECT& a, const RECT& b);

class PaintState {
public:
    // Adds a rectangle (already cut to the client area); erase accumulates.
    void Add(const RECT& rect, bool erase);
    void Clear();
    bool Empty() const { return rects_.empty(); }
    bool Erase() const { return erase_; }
    RECT Bounds() const;
    const std::vector<RECT>& Rects() const { return rects_; }

    // Whether the window has had its first size notification.
    bool sizeSent = false;

private:
    std::vector<RECT> rects_;  // their union is the region; none inside another
    bool erase_ = false;
};

}  // namespace win16
