// What the DDE server's tests share: a DDE client of our own in this process, child
// processes (a second server, a client that vanishes, gdbus) run while this process
// keeps serving, and a way back to a server that was never started.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "win16.h"

// A client instance of the platform's DDEML; it records what its callback receives.
class DdeClient {
public:
    struct Advise {
        std::string item;
        std::string data;
    };

    DdeClient();
    ~DdeClient();

    HCONV Connect(const char* topic, const char* service = "KBX");
    std::optional<std::string> Request(HCONV conv, const char* item, UINT format = CF_TEXT);
    bool Transact(HCONV conv, const char* item, UINT format, UINT type, const std::string& data = "");
    // Runs events until an advise of this item has arrived, at most a few seconds.
    std::optional<std::string> WaitForAdvise(const char* item);
    bool WaitForDisconnect(HCONV conv);
    std::string Query(HSZ hsz);

    DWORD id = 0;
    std::vector<Advise> advises;
    std::vector<HCONV> disconnected;
};

// A child process whose stdout the test reads line by line, pumping this process's
// events meanwhile so that the server keeps answering.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    std::optional<std::string> ReadLine();
    void Kill();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int in_ = -1;
    std::string pending_;
};

struct CommandResult {
    int status;
    std::string out;
    std::string err;
};
// Runs a program to its end while this process keeps answering bus calls.
CommandResult RunWhileServing(const std::vector<std::string>& argv);

// The bus name this process's server owns for the service KBX.
std::string OwnBusName();
std::string BusNameOf(pid_t pid);
// gdbus call of one member of the server's interface on the given bus name.
CommandResult GdbusCall(const std::string& busName, const std::string& member, const std::vector<std::string>& args);

// Ends the server and frees its records, so that the next test starts as the
// program does: no instance, empty lists, first use still to come.
void ResetDdeServer();

// Sets CurrentPath and registers its topic.
void ServeTimerFile(const char* path);

std::string Text(const char* text);  // the text with its zero byte
