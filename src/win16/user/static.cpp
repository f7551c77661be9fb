/*
 * Picks a label's look from the low four bits of its style and gives it to the peer when the
 * window is constructed.
 */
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
        // Other values, SS_LEFT (0) among them, become left-aligned text.
        default:
            return StaticKind::Left;
    }
}

}  // namespace win16

namespace win16 {
namespace {

class StaticWindow final : public Window {
public:
    explicit StaticWindow(const CreateParams& params) : Window(params) {
        driver::PeerRequest request = RequestOf(driver::PeerKind::Static, params);
        // The look goes in before MakePeer, which creates the peer from the finished request.
        request.look = StaticKindOf(params.style);
        MakePeer(std::move(request));
    }
};

}  // namespace

std::unique_ptr<Window> MakeStatic(const CreateParams& params) { return std::make_unique<StaticWindow>(params); }

}  // namespace win16
