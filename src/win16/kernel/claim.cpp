// Claims on files: which running copy of the program works on a file. A claim is an
// exclusive lock of this user's (kernel/lock.h) whose file holds the claiming copy's
// process number, so another copy learns who holds it.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kernel/lock.h"
#include "win16/kernel.h"

struct Win16Claim {};
struct Win16Task {};  // HTASK carries a process number and points at nothing


namespace win16 {

struct Claim : Win16Claim {
    FileKey key;
    UserLock lock;
};

namespace {

constexpr char kClaimSuffix[] = "";

std::vector<std::unique_ptr<Claim>>& Claims() {
    static std::vector<std::unique_ptr<Claim>> claims;
    return claims;
}

Claim* Held(FileKey key) {
    for (const auto& claim : Claims())
        if (claim->key.Names(key)) return claim.get();
    return nullptr;
}

void WriteHolder(int fd) {
    const std::string text = std::to_string(getpid());
    if (ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = pwrite(fd, text.data(), text.size(), 0);
    }
}

// The holder writes its number just after taking the lock; a reader may come between.
HTASK ReadHolder(FileKey key) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string text = ReadLockText(key, kClaimSuffix);
        char* end = nullptr;
        const long pid = std::strtol(text.c_str(), &end, 10);
        if (!text.empty() && *end == '\0' && pid > 0) return reinterpret_cast<HTASK>(static_cast<uintptr_t>(pid));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
}

}  // namespace

ClaimFollower::ClaimFollower(FileKey old, int newFd) : claim_(Held(old)) {
    if (!claim_ || !KeyOfFile(newFd, nullptr, &key_) || !lock_.Take(key_, kClaimSuffix, LOCK_EX)) {
        claim_ = nullptr;
        return;
    }
    WriteHolder(lock_.Fd());
}

ClaimFollower::~ClaimFollower() = default;

void ClaimFollower::Commit() {
    if (!claim_) return;
    claim_->key = key_;
    claim_->lock = std::move(lock_);  // the old file's lock goes
    claim_ = nullptr;
}

}  // namespace win16

using win16::Claim;

HCLAIM ClaimFile(LPCSTR path, HTASK* holder) {
    if (holder) *holder = nullptr;
    win16::FileKey key;
    if (!path || !*path || !win16::KeyOfFile(-1, path, &key)) return nullptr;
    if (Claim* mine = win16::Held(key)) return mine;
    auto claim = std::make_unique<Claim>();
    claim->key = key;
    if (!claim->lock.Take(key, win16::kClaimSuffix, LOCK_EX)) {
        if (errno == EWOULDBLOCK && holder) *holder = win16::ReadHolder(key);
        return nullptr;
    }
    win16::WriteHolder(claim->lock.Fd());
    win16::Claims().push_back(std::move(claim));
    return win16::Claims().back().get();
}

void ReleaseFileClaim(HCLAIM handle) {
    auto& claims = win16::Claims();
    std::erase_if(claims, [handle](const std::unique_ptr<Claim>& claim) { return claim.get() == handle; });
}

HTASK GetCurrentTask(void) { return reinterpret_cast<HTASK>(static_cast<uintptr_t>(getpid())); }
