#include "gdi/object.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "win16/user.h"

namespace win16 {
namespace {

std::vector<std::unique_ptr<Win16GdiObject>>& Objects() {
    static std::vector<std::unique_ptr<Win16GdiObject>> objects;
    return objects;
}

HGDIOBJ Add(Win16GdiObject object) {
    Objects().push_back(std::make_unique<Win16GdiObject>(std::move(object)));
    return Objects().back().get();
}

// The largest colour index a class brush may stand for.
constexpr uintptr_t kLastColourBrush = 32;

}  // namespace

HFONT DefaultFont() {
    static const HFONT font = [] {
        FontSpec normal;
        normal.weight = FW_NORMAL;
        return Add(Win16GdiObject{Win16GdiObject::Kind::Font, normal, 0});
    }();
    return font;
}

Win16GdiObject* FromGdiHandle(HGDIOBJ object) {
    auto& objects = Objects();
    auto it = std::find_if(objects.begin(), objects.end(), [&](const auto& o) { return o.get() == object; });
    return it == objects.end() ? nullptr : it->get();
}

COLORREF BrushColor(HBRUSH brush) {
    const auto value = reinterpret_cast<uintptr_t>(brush);
    if (value >= 1 && value <= kLastColourBrush) return GetSysColor(static_cast<int>(value - 1));
    const Win16GdiObject* o = FromGdiHandle(brush);
    return o && o->kind == Win16GdiObject::Kind::Brush ? o->colour : RGB(255, 255, 255);
}

}  // namespace win16

using namespace win16;

HFONT CreateFont(int height, int width, int, int, int weight, BYTE italic, BYTE underline, BYTE strikeOut, BYTE, BYTE,
                 BYTE, BYTE, BYTE, LPCSTR face) {
    FontSpec font;
    font.height = height;
    font.width = width;
    font.weight = weight;
    font.italic = italic != 0;
    font.underline = underline != 0;
    font.strikeOut = strikeOut != 0;
    font.face = face ? face : "";
    return Add(Win16GdiObject{Win16GdiObject::Kind::Font, font, 0});
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    return Add(Win16GdiObject{Win16GdiObject::Kind::Brush, {}, colour & 0x00FFFFFF});
}

BOOL DeleteObject(HGDIOBJ object) {
    // A device context that still holds the object draws with its default instead.
    if (object == DefaultFont()) return FALSE;
    const auto before = Objects().size();
    std::erase_if(Objects(), [&](const auto& o) { return o.get() == object; });
    return Objects().size() != before;
}
