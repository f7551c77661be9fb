// Exceptions at the API: none crosses it, and no function of it guards against one.
//
// The API is C-style; neither the program nor the toolkit that calls back into the
// platform is written to unwind. The one exception the platform's own code meets is
// running out of memory, and no caller could do better with that failure than stop:
// so an allocation that cannot be met ends the program at once, with a message, and
// no call ever returns without the memory it needed. Whatever the user keeps is whole
// on disk by then, as every file is replaced whole or written in one piece. No size
// that outside input chooses reaches an allocation unbounded (a window's size from a
// timer file is kept to the desktop), so only a memory truly full ends it.
#include <errno.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

void Say(const char* text) { [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, text, std::strlen(text)); }

[[noreturn]] void OutOfMemory() {
    Say(program_invocation_short_name);
    Say(": out of memory\n");
    std::abort();
}

[[maybe_unused]] const bool installed = (std::set_new_handler(OutOfMemory), true);

}  // namespace
