// What every fuzz target uses, with or without the program: the check, a scratch
// folder, whole files.
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
char scratch[64];
void RemoveScratch() { std::filesystem::remove_all(scratch); }
}  // namespace

const std::string& ScratchFolder() {
    static const std::string folder = [] {
        std::snprintf(scratch, sizeof scratch, "%s/kbx-fuzz-XXXXXX",
                      std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp");
        if (!mkdtemp(scratch)) Fail("no scratch folder");
        std::atexit(RemoveScratch);  // the string may be gone by then; the array is not
        return std::string(scratch);
    }();
    return folder;
}

void UseScratchDesktop() {
    static bool done = false;
    if (done) return;
    done = true;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_CONFIG_HOME", (ScratchFolder() + "/config").c_str(), 1);
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) Fail("cannot write " + path);
}

void Fail(const std::string& what) {
    std::fprintf(stderr, "FUZZ CHECK FAILED: %s\n", what.c_str());
    std::abort();
}
