/*
 * Keeps the dialog font peer in a function-local static, constructed on first use, so installing
 * and asking work even during static initialisation.
 */
#include "driver/dialog_font.h"

namespace win16::driver {
namespace {

std::unique_ptr<DialogFontPeer>& Installed() {
    static std::unique_ptr<DialogFontPeer> peer;
    return peer;
}

}  // namespace

void InstallDialogFont(std::unique_ptr<DialogFontPeer> peer) { Installed() = std::move(peer); }

DialogFontPeer* DialogFont() { return Installed().get(); }

}  // namespace win16::driver
