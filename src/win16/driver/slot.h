// Where the toolkit side installs a peer, or a factory of peers, once at start-up and
// the API side finds it. Each slot is set before main by another file's initialiser,
// so it must hold its empty state before any code runs: slots are constinit.
#pragma once

#include <memory>
#include <utility>

namespace win16::driver {

// One peer, owned; none until it is installed.
template <typename Peer>
class PeerSlot {
public:
    constexpr PeerSlot() = default;
    void Install(std::unique_ptr<Peer> peer) { peer_ = std::move(peer); }
    Peer* Get() const { return peer_.get(); }

private:
    std::unique_ptr<Peer> peer_;
};

// A factory of peers, each for one thing the API side opens; while none is installed,
// nothing opens.
template <typename Factory>
class FactorySlot {
public:
    constexpr FactorySlot() = default;
    void Install(Factory factory) { factory_ = factory; }
    template <typename... Args>
    auto Create(Args&&... args) const -> decltype(std::declval<Factory>()(std::forward<Args>(args)...)) {
        return factory_ ? factory_(std::forward<Args>(args)...) : nullptr;
    }

private:
    Factory factory_ = nullptr;
};

}  // namespace win16::driver
