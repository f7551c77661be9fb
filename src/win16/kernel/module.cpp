// The program's module: its instance handle and the path of its executable.
#include "kernel/module.h"

#include <unistd.h>

#include <climits>

#include "kernel/strings.h"
#include "win16/kernel.h"

struct Win16Instance {};

namespace win16 {

// The handle is the address of a static, so it is never null and stays the same between calls.
HINSTANCE ProgramInstance() {
    static Win16Instance program;
    return &program;
}

}  // namespace win16

int GetModuleFileName(HINSTANCE instance, LPSTR buffer, int size) {
    // Null stands for the program itself; a foreign handle returns 0 with the buffer untouched.
    if (instance && instance != win16::ProgramInstance()) return 0;
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // readlink cuts a long path silently, so a completely filled array counts as failure.
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof path)) {
        if (buffer && size > 0) buffer[0] = '\0';
        return 0;
    }
    return win16::CopyText(std::string_view(path, static_cast<size_t>(length)), buffer, size);
}
