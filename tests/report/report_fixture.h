// Reads a log written by a test into its report, with the messages the reader gave.
#pragma once

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "reader.h"

struct ReadResult {
    bool read = false;
    report::LogReport report;
    std::string messages;
};

inline ReadResult ReadReport(const std::string& path, const report::Options& options = {}) {
    ReadResult result;
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* messages = open_memstream(&text, &size);
    result.read = report::ReadLog(path, options, result.report, messages);
    std::fclose(messages);
    result.messages.assign(text, size);
    std::free(text);
    return result;
}

// The log's last change at noon of a local date, which bounds the year of its last line.
inline void SetChanged(const std::string& path, int year, int month, int day) {
    std::tm t = {};
    t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day, t.tm_hour = 12, t.tm_isdst = -1;
    utimbuf times{std::mktime(&t), std::mktime(&t)};
    utime(path.c_str(), &times);
}

class ReportFolder {
public:
    ReportFolder() {
        char name[] = "/tmp/kbx-report-XXXXXX";
        folder_ = mkdtemp(name);
    }
    ~ReportFolder() { std::filesystem::remove_all(folder_); }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }

private:
    std::string folder_;
};
