// The slots of every peer the API side reaches the desktop through.
#include "driver/clipboard.h"
#include "driver/dde_bus.h"
#include "driver/desktop.h"
#include "driver/dialog_font.h"
#include "driver/event_loop.h"
#include "driver/file_chooser.h"
#include "driver/help_viewer.h"
#include "driver/idle.h"
#include "driver/metrics.h"
#include "driver/notify_icon.h"
#include "driver/session.h"
#include "driver/slot.h"
#include "driver/task_bus.h"
#include "driver/window.h"

namespace win16::driver {
namespace {

// Without a toolkit there is nothing to wait for.
class NoEventLoop : public EventLoopPeer {
public:
    void ProcessPending() override {}
    // Returns at once whatever the time asked, even for -1, so a caller cannot take its return as
    // a sign that time has passed or an event has come.
    void Wait(int) override {}
    void WakeUp() override {}
};

// With constinit the build fails if a slot's constructor stops being constant; a slot initialised
// at run time could instead wipe a peer that another file had already installed.
constinit PeerSlot<ClipboardPeer> clipboard;
constinit PeerSlot<DdeBusPeer> ddeBus;
constinit PeerSlot<DesktopPeer> desktop;
constinit PeerSlot<DialogFontPeer> dialogFont;
constinit PeerSlot<EventLoopPeer> eventLoop;
constinit PeerSlot<IdlePeer> idle;
constinit PeerSlot<MetricsPeer> metrics;
constinit PeerSlot<SessionPeer> session;
constinit PeerSlot<TaskBusPeer> taskBus;
// These slots hold a plain function pointer and own nothing, while the peer slots above destroy
// their peers at program exit.
constinit FactorySlot<FileChooserFactory> fileChoosers;
constinit FactorySlot<HelpViewerFactory> helpViewers;
constinit FactorySlot<NotifyIconFactory> notifyIcons;
constinit FactorySlot<WindowPeerFactory> windowPeers;

}  // namespace

// The slot takes ownership. A second install destroys the former peer, so pointers fetched earlier
// then dangle; installing null empties the slot.
void InstallClipboardPeer(std::unique_ptr<ClipboardPeer> peer) { clipboard.Install(std::move(peer)); }
// The pointer is borrowed and null until an install, so callers test it and must not delete it.
ClipboardPeer* Clipboard() { return clipboard.Get(); }

void InstallDdeBus(std::unique_ptr<DdeBusPeer> peer) { ddeBus.Install(std::move(peer)); }
DdeBusPeer* DdeBus() { return ddeBus.Get(); }

void InstallDesktop(std::unique_ptr<DesktopPeer> peer) { desktop.Install(std::move(peer)); }
DesktopPeer* Desktop() { return desktop.Get(); }

void InstallDialogFont(std::unique_ptr<DialogFontPeer> peer) { dialogFont.Install(std::move(peer)); }
DialogFontPeer* DialogFont() { return dialogFont.Get(); }

void InstallEventLoop(std::unique_ptr<EventLoopPeer> peer) { eventLoop.Install(std::move(peer)); }
EventLoopPeer& EventLoop() {
    static NoEventLoop none;
    EventLoopPeer* installed = eventLoop.Get();
    return installed ? *installed : none;
}

void InstallIdlePeer(std::unique_ptr<IdlePeer> peer) { idle.Install(std::move(peer)); }
IdlePeer* Idle() { return idle.Get(); }

void InstallMetrics(std::unique_ptr<MetricsPeer> peer) { metrics.Install(std::move(peer)); }
MetricsPeer* Metrics() { return metrics.Get(); }

void InstallSessionPeer(std::unique_ptr<SessionPeer> peer) { session.Install(std::move(peer)); }
SessionPeer* Session() { return session.Get(); }

void InstallTaskBus(std::unique_ptr<TaskBusPeer> peer) { taskBus.Install(std::move(peer)); }
TaskBusPeer* TaskBus() { return taskBus.Get(); }

void InstallFileChooserFactory(FileChooserFactory factory) { fileChoosers.Install(factory); }
std::unique_ptr<FileChooserPeer> OpenFileChooser(const FileChooser& chooser, FileChooserEvents& events) {
    // Both references go through to the factory uncopied; a null factory gives an empty pointer
    // instead of a call.
    return fileChoosers.Create(chooser, events);
}

void InstallHelpViewerFactory(HelpViewerFactory factory) { helpViewers.Install(factory); }
// The caller owns each viewer made and the slot keeps no record of it, so a factory installed
// later affects only later calls.
std::unique_ptr<HelpViewerPeer> CreateHelpViewer(HelpEvents& events) { return helpViewers.Create(events); }

void InstallNotifyIconFactory(NotifyIconFactory factory) { notifyIcons.Install(factory); }
std::unique_ptr<NotifyIconPeer> CreateNotifyIconPeer(NotifyIconEvents& events) { return notifyIcons.Create(events); }

void InstallWindowPeerFactory(WindowPeerFactory factory) { windowPeers.Install(factory); }
std::unique_ptr<WindowPeer> CreateWindowPeer(const PeerRequest& request, WindowEvents& events) {
    // An empty result can mean no factory or a factory that returned none; the caller cannot tell
    // which.
    return windowPeers.Create(request, events);
}

}  // namespace win16::driver
