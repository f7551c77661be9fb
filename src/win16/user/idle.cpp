// The session's idle time, from the peer the desktop side installed.
#include <optional>

#include "driver/idle.h"
#include "driver/observer.h"
#include "win16/user.h"

LONG GetIdleSeconds(void) {
    if (const auto fixed = win16::driver::Observed().IdleSeconds()) return *fixed;
    win16::driver::IdlePeer* peer = win16::driver::Idle();
    if (!peer) return -1;
    const std::optional<std::uint64_t> milliseconds = peer->IdleMilliseconds();
    if (!milliseconds) return -1;
    const std::uint64_t seconds = *milliseconds / 1000;
    return seconds > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<LONG>(seconds);
}
