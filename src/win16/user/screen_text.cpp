/*
 * Keeps the list of texts that a self-painting window shows, brought up to date with each paint.
 * Painted builds the new list from the old lines the paint left alone and the texts it drew, puts
 * it in reading order, and compares it with the previous list before replacing that.
 */
#include "user/screen_text.h"

#include <algorithm>

#include "user/paint_state.h"

namespace win16 {
namespace {

bool Touches(const RECT& r, const std::vector<RECT>& region) {
    return std::any_of(region.begin(), region.end(),
                       [&r](const RECT& part) { return !IsEmptyRect(IntersectRects(r, part)); });
}

bool Same(const driver::DrawnText& a, const driver::DrawnText& b) {
    return a.text == b.text && a.rect.left == b.rect.left && a.rect.top == b.rect.top && a.rect.right == b.rect.right &&
           a.rect.bottom == b.rect.bottom;
}

}  // namespace

bool ScreenText::Painted(const std::vector<RECT>& region, const std::vector<driver::DrawnText>& drawn) {
    std::vector<driver::DrawnText> lines;
    // A line only partly inside the region is dropped whole, so it stays listed only if this paint
    // drew it again.
    for (const driver::DrawnText& line : lines_)
        if (!Touches(line.rect, region)) lines.push_back(line);
    // A text drawn outside the region left no ink: the clip kept it off the window.
    for (const driver::DrawnText& line : drawn)
        if (!line.text.empty() && Touches(line.rect, region)) lines.push_back(line);
    std::stable_sort(lines.begin(), lines.end(), [](const driver::DrawnText& a, const driver::DrawnText& b) {
        return a.rect.top != b.rect.top ? a.rect.top < b.rect.top : a.rect.left < b.rect.left;
    });
    const bool changed = !std::equal(lines.begin(), lines.end(), lines_.begin(), lines_.end(), Same);
    lines_ = std::move(lines);
    return changed;
}

}  // namespace win16
