// The bus side of messages between copies of the program.
#include "qt/task_bus.h"

#include <unistd.h>

#include <QEventLoop>
#include <QTimer>
#include <string>

#include "driver/task_bus.h"
#include "qt/shared_bus.h"

namespace win16::qt {
namespace {

constexpr char kPath[] = "/org/kobaltix/Task";
constexpr char kInterface[] = "org.kobaltix.Task";
constexpr int kTimeoutMs = 2000;

std::string BusName(long pid) { return "org.kobaltix.Task.instance" + std::to_string(pid); }

// Only this user reaches the session bus; a message the copy never registered is
// dropped by the queue's side.
int Posted(sd_bus_message* m, void* events, sd_bus_error*) {
    const char* name = nullptr;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
    int r = sd_bus_message_read(m, "stx", &name, &wParam, &lParam);
    if (r < 0) return r;
    const std::string message = name;
    r = sd_bus_reply_method_return(m, nullptr);
    static_cast<driver::TaskBusEvents*>(events)->Posted(message, wParam, lParam);
    return r;
}

const sd_bus_vtable kTaskVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD_WITH_NAMES("Post", "stx", SD_BUS_PARAM(message) SD_BUS_PARAM(wParam) SD_BUS_PARAM(lParam), "", "",
                             Posted, 0),
    SD_BUS_VTABLE_END,
};

// A Post's answer, while its caller waits in a loop of its own.
struct Answer {
    bool done = false;
    bool arrived = false;
    QEventLoop* loop = nullptr;
};

int Answered(sd_bus_message* reply, void* answer, sd_bus_error*) {
    auto& a = *static_cast<Answer*>(answer);
    a.done = true;
    a.arrived = !sd_bus_message_is_method_error(reply, nullptr);
    if (a.loop) a.loop->quit();
    return 0;
}

class TaskBus : public driver::TaskBusPeer {
public:
    void Offer(driver::TaskBusEvents& events) override {
        if (offered_) return;
        offered_ = true;
        BusConnection* bus = SharedSessionBus();
        if (!bus) return;
        // Both live for the process, as the copy's place on the bus does.
        sd_bus_add_object_vtable(bus->get(), nullptr, kPath, kInterface, kTaskVtable, &events);
        sd_bus_request_name_async(bus->get(), nullptr, BusName(getpid()).c_str(), 0, nullptr, nullptr);
        bus->Rearm();
    }

    bool Post(long pid, const std::string& name, std::uint64_t wParam, std::int64_t lParam) override;

private:
    bool offered_ = false;
};

// The wait serves the program's other events, but not the user's, with a deadline of
// its own beside the call's.
bool TaskBus::Post(long pid, const std::string& name, std::uint64_t wParam, std::int64_t lParam) {
    BusConnection* bus = SharedSessionBus();
    if (!bus) return false;
    sd_bus_message* call = nullptr;
    if (sd_bus_message_new_method_call(bus->get(), &call, BusName(pid).c_str(), kPath, kInterface, "Post") < 0)
        return false;
    Answer answer;
    sd_bus_slot* waiting = nullptr;
    const bool sent = sd_bus_message_append(call, "stx", name.c_str(), wParam, lParam) >= 0 &&
                      sd_bus_call_async(bus->get(), &waiting, call, Answered, &answer, kTimeoutMs * 1000ull) >= 0;
    sd_bus_message_unref(call);
    if (!sent) return false;
    bus->Rearm();
    if (!answer.done) {
        QEventLoop loop;
        answer.loop = &loop;
        QTimer::singleShot(kTimeoutMs + 500, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    sd_bus_slot_unref(waiting);  // no answer after this reaches the gone wait
    return answer.done && answer.arrived;
}

}  // namespace

void InstallTaskBus() { driver::InstallTaskBus(std::make_unique<TaskBus>()); }

}  // namespace win16::qt
