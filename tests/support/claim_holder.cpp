// Another running copy, as far as claims go: claims the file named, says "held" or
// "refused PID", and keeps the claim until its input ends.
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "win16.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    HTASK holder;
    HCLAIM claim = ClaimFile(argv[1], &holder);
    if (claim)
        std::printf("held\n");
    else
        std::printf("refused %lu\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(holder)));
    std::fflush(stdout);
    char c;
    while (read(0, &c, 1) > 0) {
    }
    return 0;
}
