// Locks of this user's copies of the program, kept in a folder of the user's own
// ($XDG_RUNTIME_DIR/kobaltix, else $XDG_CACHE_HOME/kobaltix or ~/.cache/kobaltix), one
// lock file per file locked, named by its device and inode. Nobody else can take or
// block them, and a copy that ends, killed or not, leaves no lock held. Where no such
// folder can be used, no lock is taken (ENOLCK) and the program goes on without.
#pragma once

#include <sys/stat.h>

#include <cstdint>

#include <string>

namespace win16 {

// A file's inode number is given to a new file once the old one is gone; its birth
// time, where the file system keeps one, tells the two apart (0 where it is not known).
struct FileKey {
    dev_t device = 0;
    ino_t inode = 0;
    int64_t birth = 0;  // nanoseconds
    bool Names(const FileKey& other) const {
        return device == other.device && inode == other.inode && (!birth || !other.birth || birth == other.birth);
    }
};

FileKey KeyOf(const struct stat& st);  // without the birth time
// The whole key of an open file, or of a path (links followed); false when it is not a
// regular file or cannot be looked at.
bool KeyOfFile(int fd, const char* path, FileKey* key);

// A lock held until it is reset or destroyed; the last holder removes its file.
class UserLock {
public:
    UserLock() = default;
    UserLock(UserLock&& other) noexcept;
    UserLock& operator=(UserLock&& other) noexcept;
    ~UserLock() { Reset(); }
    UserLock(const UserLock&) = delete;
    UserLock& operator=(const UserLock&) = delete;

    // kind is LOCK_EX or LOCK_SH; suffix tells apart locks of one file kept for
    // different ends. False with errno set when it is not taken: EWOULDBLOCK, another
    // holder has it; ENOLCK, no lock can be had.
    bool Take(FileKey key, const char* suffix, int kind);
    void Reset();
    explicit operator bool() const { return fd_ >= 0; }
    int Fd() const { return fd_; }

private:
    int fd_ = -1;
    std::string name_;
};

// The lock file of a key as far as it holds text: what its holder wrote there.
std::string ReadLockText(FileKey key, const char* suffix);

// A save that replaces a file gives it a new inode: a claim of this copy on the old one
// moves to the new file, taken before the rename so that no other copy comes between.
class ClaimFollower {
public:
    ClaimFollower(FileKey old, int newFd);
    ~ClaimFollower();  // without Commit the claim stays on the old file
    ClaimFollower(const ClaimFollower&) = delete;
    ClaimFollower& operator=(const ClaimFollower&) = delete;
    void Commit();

private:
    struct Claim* claim_ = nullptr;
    FileKey key_;
    UserLock lock_;
};

}  // namespace win16
