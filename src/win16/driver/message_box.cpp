/*
 * Owns the single message box peer; a pointer handed out earlier dangles once another is
 * installed.
 */
#include "driver/message_box.h"

namespace win16::driver {
namespace {

std::unique_ptr<MessageBoxPeer> installed;

}  // namespace

void InstallMessageBoxPeer(std::unique_ptr<MessageBoxPeer> peer) { installed = std::move(peer); }

MessageBoxPeer* MessageBoxes() { return installed.get(); }

}  // namespace win16::driver
