/*
 * Owns the session peer; callers borrow it and must expect null before an install.
 */
#include "driver/session.h"

namespace win16::driver {
namespace {

std::unique_ptr<SessionPeer> installed;

}  // namespace

void InstallSessionPeer(std::unique_ptr<SessionPeer> peer) { installed = std::move(peer); }

SessionPeer* Session() { return installed.get(); }

}  // namespace win16::driver
