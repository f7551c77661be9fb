#include "kernel/folder_walk.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace win16 {
namespace {

// O_PATH: a folder the user may search but not list is still walked through.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

Descriptor OpenByComponents(const std::string& folder) {
    Descriptor at(::open("/", kFolderFlags));
    size_t start = 1;
    while (at && start < folder.size()) {
        size_t end = folder.find('/', start);
        if (end == std::string::npos) end = folder.size();
        const std::string name = folder.substr(start, end - start);
        if (name == "..") {
            errno = EINVAL;  // a walked path is already resolved
            return Descriptor();
        }
        if (!name.empty() && name != ".") at = Descriptor(openat(at.get(), name.c_str(), kFolderFlags));
        start = end + 1;
    }
    return at;
}

}  // namespace

Descriptor OpenFolderWithoutLinks(const std::string& folder, FolderWalk walk) {
    if (folder.empty() || folder.front() != '/') {
        errno = EINVAL;
        return Descriptor();
    }
    if (walk == FolderWalk::Kernel) {
        open_how how{};
        how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
        how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const long fd = syscall(SYS_openat2, AT_FDCWD, folder.c_str(), &how, sizeof how);
        if (fd >= 0) return Descriptor(static_cast<int>(fd));
        // Kernels before 5.6, and sandboxes that filter the call, walk by hand.
        if (errno != ENOSYS && errno != EPERM && errno != E2BIG) return Descriptor();
    }
    return OpenByComponents(folder);
}

}  // namespace win16
