// Running out of memory ends the program with a message: no call of the platform
// returns without the memory it needed, or throws into its caller.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "win16.h"

namespace {

// Leaves the process room for small allocations but none for a block of gigabytes.
void LimitAddressSpace() {
    unsigned long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (64 << 20);
    const rlimit room{limit, limit};
    setrlimit(RLIMIT_AS, &room);
}

TEST(OutOfMemory, EndsTheProgramWithAMessage) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator ends the program with its own report";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            LimitAddressSpace();
            GlobalAlloc(GMEM_MOVEABLE, 0xFFFFFFF0);
        },
        ": out of memory\n");
}

}  // namespace
