/*
 * Turns two sources into session events: the session manager's commit request and the signals
 * SIGTERM and SIGHUP. A signal handler may do very little, so it only writes a byte into a socket
 * pair, and a notifier on the other end raises the event from the event loop. Both paths hold a
 * ProgramCall, so widgets destroyed by the program meanwhile are deleted later.
 */
#include "qt/session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include "driver/session.h"
#include "qt/application.h"
#include "qt/widget_peer.h"

namespace win16::qt {
namespace {

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(signalPipe[1], &byte, 1);
    errno = saved;
}

class SessionWatch : public driver::SessionPeer {
public:
    void Watch(driver::SessionEvents& events) override {
        // Only the first caller is served; a second would connect everything twice.
        if (events_) return;
        events_ = &events;
        EnsureApplication();

        QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, [&events](QSessionManager& manager) {
            ProgramCall call;
            const bool mayAsk = manager.allowsInteraction();
            bool ending = events.EndAsked();
            if (!ending && mayAsk)
                manager.cancel();
            else
                ending = true;  // a session that cannot be stopped ends regardless
            manager.release();
            events.EndTold(ending);
        });

        // Non-blocking on both ends: the handler can't hang on a full buffer, and the draining
        // loop below ends when nothing is left. Signals that pile up become one Terminated.
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) return;
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
        QObject::connect(notifier, &QSocketNotifier::activated, qApp, [&events] {
            char buffer[16];
            while (read(signalPipe[0], buffer, sizeof buffer) > 0) {
            }
            ProgramCall call;
            events.Terminated();
        });
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGHUP, &action, nullptr);
    }

private:
    driver::SessionEvents* events_ = nullptr;
};

}  // namespace

void InstallSessionWatch() { driver::InstallSessionPeer(std::make_unique<SessionWatch>()); }

}  // namespace win16::qt
