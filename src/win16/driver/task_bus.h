// Messages between running copies of the program. The API side (user/task.cpp) decides
// which names a copy accepts; the peer carries a message by its registered name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace win16::driver {

class TaskBusEvents {
public:
    // Another copy posted the message registered under name.
    virtual void Posted(const std::string& name, std::uint64_t wParam, std::int64_t lParam) = 0;

protected:
    ~TaskBusEvents() = default;
};

class TaskBusPeer {
public:
    virtual ~TaskBusPeer() = default;
    // Makes this copy reachable (once); later calls change nothing.
    virtual void Offer(TaskBusEvents& events) = 0;
    // Posts to the copy with process number pid; false when it cannot be reached.
    virtual bool Post(long pid, const std::string& name, std::uint64_t wParam, std::int64_t lParam) = 0;
};

// Installed once at start-up by the toolkit side; without one no other copy is reached.
void InstallTaskBus(std::unique_ptr<TaskBusPeer> peer);
TaskBusPeer* TaskBus();

}  // namespace win16::driver
