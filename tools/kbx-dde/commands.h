// The commands of kbx-dde, each over the platform's DDEML client.
#pragma once

#include <string>

// Exit statuses, as --help lists them.
enum Status {
    kOk = 0,
    kNotProcessed = 1,
    kUsage = 2,
    kNoBus = 3,
    kNoServer = 4,
    kRefused = 5,
    kNoData = 6,
    kFailed = 7,
};

struct Target {
    std::string service;
    std::string topic;
    std::string item;
    std::string format = "TEXT";
};

struct AdviseOptions {
    bool warm = false;
    bool every = false;
    long count = 0;  // lines to print, 0 for no end
};

int List(const std::string& service);
int Request(const Target& target);
int Advise(const Target& target, const AdviseOptions& options);
int Execute(const Target& target, const std::string& command);
int Poke(const Target& target, const std::string& data);
