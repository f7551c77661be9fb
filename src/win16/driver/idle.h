// The desktop's idle time: how long the session has had no keyboard or mouse input.
// The toolkit side installs the peer once at start-up; the API side only asks it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace win16::driver {

class IdlePeer {
public:
    virtual ~IdlePeer() = default;
    // Milliseconds since the last input of the session; nullopt when the desktop does
    // not tell. Called at most once a second of a running timer, so it may ask a server.
    virtual std::optional<std::uint64_t> IdleMilliseconds() = 0;
};

void InstallIdlePeer(std::unique_ptr<IdlePeer> peer);
// None where the desktop does not tell its idle time.
IdlePeer* Idle();

}  // namespace win16::driver
