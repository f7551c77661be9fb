// Messages between copies of the program, over a task bus the test stands in for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "driver/task_bus.h"
#include "qt/task_bus.h"
#include "win16.h"

namespace {

// Checks PostAppMessage and RegisterWindowMessage over a fake bus. Outgoing posts are kept as Sent
// entries and compared whole, while incoming ones are imitated by calling Posted on the events
// object that the bus was offered. Between copies a message travels by its registered name, not
// its number; a post to the program's own task goes to its queue without touching the bus. The
// fake is handed over on installation, so its state is static and SetUp resets it.
struct Sent {
    long pid;
    std::string name;
    std::uint64_t wParam;
    std::int64_t lParam;
    bool operator==(const Sent&) const = default;
};

class FakeTaskBus final : public win16::driver::TaskBusPeer {
public:
    static inline win16::driver::TaskBusEvents* events = nullptr;
    static inline std::vector<Sent> posts;
    static inline bool reachable = true;

    void Offer(win16::driver::TaskBusEvents& offered) override { events = &offered; }
    bool Post(long pid, const std::string& name, std::uint64_t wParam, std::int64_t lParam) override {
        // Recorded even when the call reports failure, so a test can still compare an undelivered
        // post.
        posts.push_back({pid, name, wParam, lParam});
        return reachable;
    }
};

class TaskBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeTaskBus::events = nullptr;
        FakeTaskBus::posts.clear();
        FakeTaskBus::reachable = true;
        win16::driver::InstallTaskBus(std::make_unique<FakeTaskBus>());
        MSG msg;
        // Empties the queue of leftovers, because the tests take the first message they find as
        // their own.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void TearDown() override { win16::qt::InstallTaskBus(); }
};

// The handle is the process id cast to a pointer, so TaskOf(4242) must reach the bus as pid 4242.
HTASK TaskOf(long pid) { return reinterpret_cast<HTASK>(static_cast<uintptr_t>(pid)); }

}  // namespace

TEST_F(TaskBusTest, OnlyAMessageUnderARegisteredNameJoinsTheQueue) {
    const UINT message = RegisterWindowMessage("TaskTestArrives");
    ASSERT_GE(message, 0xC000u);
    ASSERT_NE(FakeTaskBus::events, nullptr) << "registering a message offers the copy on the bus";
    // Posted first on purpose: if the unknown name were queued, the first peek would return it
    // instead of the message with 7 and -9.
    FakeTaskBus::events->Posted("TaskTestNeverRegistered", 1, 2);
    FakeTaskBus::events->Posted("tasktestarrives", 7, -9);  // names match in any letter case
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.message, message);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(msg.lParam, -9);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) << "the unregistered name was dropped";
}

TEST_F(TaskBusTest, APostToAnotherCopyTravelsByNameAndSaysWhetherItArrived) {
    const UINT message = RegisterWindowMessage("TaskTestTravels");
    ASSERT_GE(message, 0xC000u);
    EXPECT_TRUE(PostAppMessage(TaskOf(4242), message, 3, -4));
    FakeTaskBus::reachable = false;
    EXPECT_FALSE(PostAppMessage(TaskOf(4243), message, 5, 6));
    EXPECT_EQ(FakeTaskBus::posts,
              (std::vector<Sent>{{4242, "TaskTestTravels", 3, -4}, {4243, "TaskTestTravels", 5, 6}}));
}

TEST_F(TaskBusTest, AMessageWithoutANameOrATaskNeverLeavesTheCopy) {
    EXPECT_FALSE(PostAppMessage(TaskOf(4242), WM_USER + 1, 0, 0));
    // Here the name is registered and only the task is missing; the call before has a task but an
    // unregistered number. Each refusal thus has one cause.
    EXPECT_FALSE(PostAppMessage(nullptr, RegisterWindowMessage("TaskTestNoTask"), 0, 0));
    EXPECT_TRUE(FakeTaskBus::posts.empty());
}

TEST_F(TaskBusTest, APostToThisCopyStaysInItsQueue) {
    EXPECT_TRUE(PostAppMessage(GetCurrentTask(), WM_USER + 2, 1, 0));
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
    EXPECT_TRUE(FakeTaskBus::posts.empty());
}

// The toolkit's transport on the session bus the suite runs on: a Post to this copy's
// own name on the bus comes back through the bus and joins the queue under its
// registered name; one to a copy that is not there says it did not arrive.
TEST(TaskBusTransport, APostTravelsTheBusAndOneToNoCopySaysSo) {
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus to post on";
    win16::qt::InstallTaskBus();
    const UINT message = RegisterWindowMessage("TaskTestOverTheBus");  // offers this copy on the bus
    win16::driver::TaskBusPeer* bus = win16::driver::TaskBus();
    ASSERT_NE(bus, nullptr);
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    ASSERT_TRUE(bus->Post(getpid(), "TaskTestOverTheBus", 21, -22));
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, message);
    EXPECT_EQ(msg.wParam, 21u);
    EXPECT_EQ(msg.lParam, -22);
    // No process has this number, so no copy owns its name.
    EXPECT_FALSE(bus->Post(0x7ffffffe, "TaskTestOverTheBus", 1, 2));
}
