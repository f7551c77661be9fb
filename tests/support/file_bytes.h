// A file's bytes, whole, for tests that plant files and look at what became of them.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

inline void WriteWhole(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
