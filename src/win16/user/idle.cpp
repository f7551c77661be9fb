// The session's idle time, from the peer the desktop side installed.
#include <memory>
#include <optional>

#include "driver/idle.h"
#include "driver/observer.h"
#include "win16/user.h"

namespace {
std::unique_ptr<win16::driver::IdlePeer> installedPeer;
}  // namespace

namespace win16::driver {
// Replaces any earlier peer, which is destroyed; a null one leaves the idle time unknown.
void InstallIdlePeer(std::unique_ptr<IdlePeer> peer) { installedPeer = std::move(peer); }
}  // namespace win16::driver

LONG GetIdleSeconds(void) {
    // A value fixed by the observer wins, and the peer is not asked.
    if (const auto fixed = win16::driver::Observed().IdleSeconds()) return *fixed;
    if (!installedPeer) return -1;
    const std::optional<std::uint64_t> milliseconds = installedPeer->IdleMilliseconds();
    if (!milliseconds) return -1;
    const std::uint64_t seconds = *milliseconds / 1000;
    // Whole seconds, rounded down (1999 ms gives 1), and capped so that the cast to a signed LONG
    // cannot turn negative.
    return seconds > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<LONG>(seconds);
}
