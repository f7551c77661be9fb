#include "qt/driver.h"

#include "qt/application.h"
#include "qt/dde_bus.h"
#include "qt/eventloop.h"
#include "qt/metrics.h"
#include "qt/notify_icon.h"
#include "qt/session.h"
#include "qt/task_bus.h"

namespace win16::qt {

void InstallDriver() {
    InstallDdeBus();
    InstallDesktop();
    InstallEventLoop();
    InstallMetrics();
    InstallNotifyIcons();
    InstallSessionWatch();
    InstallTaskBus();
}

namespace {

// Every program that links the platform runs on this driver from its start: installing
// only records the peers, so nothing of the toolkit starts before main.
[[maybe_unused]] const bool installed = (InstallDriver(), true);

}  // namespace

}  // namespace win16::qt
