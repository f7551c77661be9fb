/*
 * Owns the one idle-time peer and lends it out; installing again destroys the former.
 */
#include "driver/idle.h"

namespace win16::driver {
namespace {

std::unique_ptr<IdlePeer> installed;

}  // namespace

void InstallIdlePeer(std::unique_ptr<IdlePeer> peer) { installed = std::move(peer); }

IdlePeer* Idle() { return installed.get(); }

}  // namespace win16::driver
