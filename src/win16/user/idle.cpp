// The session's idle time, from the peer the desktop side installed.
#include <memory>
#include <optional>

#include "driver/idle.h"
#include "win16/automation.h"
#include "win16/user.h"

namespace {
std::unique_ptr<win16::driver::IdlePeer> installedPeer;
std::optional<std::optional<LONG>> fixedIdle;  // set by tests: a value, or "none answers"
}  // namespace

namespace win16::driver {
void InstallIdlePeer(std::unique_ptr<IdlePeer> peer) { installedPeer = std::move(peer); }
}  // namespace win16::driver

LONG GetIdleSeconds(void) {
    if (fixedIdle) return fixedIdle->value_or(-1);
    if (!installedPeer) return -1;
    const std::optional<std::uint64_t> milliseconds = installedPeer->IdleMilliseconds();
    if (!milliseconds) return -1;
    const std::uint64_t seconds = *milliseconds / 1000;
    return seconds > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<LONG>(seconds);
}

namespace automation {
void SetIdleSeconds(std::optional<LONG> seconds) { fixedIdle = seconds; }
void UseDesktopIdleTime() { fixedIdle.reset(); }
}  // namespace automation
