#include "user/static.h"

namespace win16 {

StaticKind StaticKindOf(DWORD style) {
    switch (style & 0x0F) {
        case SS_CENTER:
            return StaticKind::Center;
        case SS_RIGHT:
            return StaticKind::Right;
        case SS_ICON:
            return StaticKind::Icon;
        case SS_BLACKRECT:
            return StaticKind::BlackRect;
        default:
            return StaticKind::Left;
    }
}

}  // namespace win16
