/*
 * Keeps a window's invalid region as a short list of rectangles, with rectangle helpers that treat
 * any without width or height as empty. Add grows the list and gathers the erase request, Bounds
 * reduces the list to one enclosing rectangle, and Clear resets both list and request.
 */
#include "user/paint_state.h"

#include <algorithm>

namespace win16 {

bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT IntersectRects(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (IsEmptyRect(r)) return RECT{0, 0, 0, 0};
    return r;
}

RECT UnionBounds(const RECT& a, const RECT& b) {
    // An empty rectangle must not count: {0, 0, 0, 0} joined with {10, 10, 20, 20} would otherwise
    // stretch to the origin. Bounds starts from such a rectangle.
    if (IsEmptyRect(a)) return b;
    if (IsEmptyRect(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

namespace {
bool Contains(const RECT& outer, const RECT& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}
}  // namespace

void PaintState::Add(const RECT& rect, bool erase) {
    if (IsEmptyRect(rect)) return;
    // Noted before the early return below, so an erase request for an area already listed is not
    // lost.
    erase_ = erase_ || erase;
    // A tick invalidates the same few lines again and again; keep the list short.
    if (std::any_of(rects_.begin(), rects_.end(), [&](const RECT& r) { return Contains(r, rect); })) return;
    // Dropping what the new rectangle covers keeps any entry from lying inside another; partly
    // overlapping ones both stay.
    std::erase_if(rects_, [&](const RECT& r) { return Contains(rect, r); });
    rects_.push_back(rect);
}

void PaintState::Clear() {
    rects_.clear();
    erase_ = false;
}

RECT PaintState::Bounds() const {
    RECT b{0, 0, 0, 0};
    for (const RECT& r : rects_) b = UnionBounds(b, r);
    return b;
}

}  // namespace win16
