// Messages between running copies of the program, on the session bus: each copy that
// asks for them owns org.kobaltix.Task.instance<PID> and offers Post(s message,
// t wParam, x lParam) on /org/kobaltix/Task. Messages travel by their registered name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace win16::qt {

using TaskMessageSink = std::function<void(const std::string& name, uint64_t wParam, int64_t lParam)>;

// Makes this copy reachable (once); later calls change nothing.
void OfferTaskService(TaskMessageSink sink);
// Posts to the copy with process number pid; false when it cannot be reached.
bool PostToTask(long pid, const std::string& name, uint64_t wParam, int64_t lParam);

}  // namespace win16::qt
