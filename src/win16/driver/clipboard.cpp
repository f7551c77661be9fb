/*
 * Owns the one clipboard peer; installing another destroys the former, ending pointers Clipboard()
 * gave out.
 */
#include "driver/clipboard.h"

namespace win16::driver {
namespace {

std::unique_ptr<ClipboardPeer> installed;

}  // namespace

void InstallClipboardPeer(std::unique_ptr<ClipboardPeer> peer) { installed = std::move(peer); }

ClipboardPeer* Clipboard() { return installed.get(); }

}  // namespace win16::driver
