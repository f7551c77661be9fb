// Another local user, as an attacker who shares a folder with the user: run as root,
// the body runs in a child that has become nobody; otherwise in a child as the same
// user, which is all a test that is not root can do.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

inline bool AsSecondUser(const std::function<bool()>& body) {
    const passwd* nobody = geteuid() == 0 ? getpwnam("nobody") : nullptr;
    const uid_t uid = nobody ? nobody->pw_uid : geteuid();
    const gid_t gid = nobody ? nobody->pw_gid : getegid();
    const pid_t child = fork();
    if (child == 0) {
        if (nobody && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) _exit(2);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The second user's uid, for the folders it owns.
inline uid_t SecondUserId() {
    const passwd* nobody = geteuid() == 0 ? getpwnam("nobody") : nullptr;
    return nobody ? nobody->pw_uid : geteuid();
}
