#include "qt/driver.h"

#include "driver/clipboard.h"
#include "driver/file_chooser.h"
#include "driver/help_viewer.h"
#include "qt/clipboard.h"
#include "qt/dde_bus.h"
#include "qt/desktop.h"
#include "qt/eventloop.h"
#include "qt/file_dialog.h"
#include "qt/help_window.h"
#include "qt/metrics.h"
#include "qt/notify_icon.h"
#include "qt/session.h"
#include "qt/task_bus.h"
#include "qt/window_peers.h"

namespace win16::qt {

void InstallDriver() {
    driver::InstallFileChooserFactory(MakeFileChooser);
    driver::InstallHelpViewerFactory(MakeHelpViewer);
    driver::InstallClipboardPeer(MakeClipboardPeer());
    InstallDdeBus();
    InstallDesktop();
    InstallEventLoop();
    InstallMetrics();
    InstallNotifyIcons();
    InstallSessionWatch();
    InstallTaskBus();
    InstallWindowPeers();
}

namespace {

// Every desktop program of the platform runs on this driver from its start: installing
// only records the peers, so nothing of the toolkit starts before main.
[[maybe_unused]] const bool installed = (InstallDriver(), true);

}  // namespace

}  // namespace win16::qt
