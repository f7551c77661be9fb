/*
 * Keeps fonts and brushes together in one table under number handles. The Create calls add
 * objects, FromGdiHandle finds them and DeleteObject removes them. Since one table holds both
 * kinds, a user of a handle has to check the object's kind before reading its font or colour.
 */
#include "gdi/object.h"

#include <memory>
#include <utility>

#include "kernel/handle_table.h"
#include "win16/user.h"

namespace win16 {
namespace {

HandleTable<HGDIOBJ, Win16GdiObject>& Objects() {
    static HandleTable<HGDIOBJ, Win16GdiObject> objects;
    return objects;
}

HGDIOBJ Add(Win16GdiObject object) { return Objects().Add(std::make_unique<Win16GdiObject>(std::move(object))); }

// The largest colour index a class brush may stand for.
constexpr uintptr_t kLastColourBrush = 32;

}  // namespace

HFONT DefaultFont() {
    // Made once, on the first call. DeleteObject refuses this handle, so it stays good for every
    // context that starts with it.
    static const HFONT font = [] {
        FontSpec normal;
        normal.weight = FW_NORMAL;
        return Add(Win16GdiObject{Win16GdiObject::Kind::Font, normal, 0});
    }();
    return font;
}

Win16GdiObject* FromGdiHandle(HGDIOBJ object) { return Objects().Find(object); }

COLORREF BrushColor(HBRUSH brush) {
    const auto value = reinterpret_cast<uintptr_t>(brush);
    // Small values are read as a colour index plus one before the table is asked: brush 6 gives
    // GetSysColor(5). A brush from the table must therefore have a number above 32.
    if (value >= 1 && value <= kLastColourBrush) return GetSysColor(static_cast<int>(value - 1));
    const Win16GdiObject* o = FromGdiHandle(brush);
    // A handle that names no live brush, such as a deleted one or a font, paints white.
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
    return Objects().Remove(object) ? TRUE : FALSE;
}
