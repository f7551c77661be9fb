#include "qt/session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include "qt/application.h"
#include "qt/widget_peer.h"
#include "user/session.h"
#include "win16/user.h"

namespace win16::qt {
namespace {

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(signalPipe[1], &byte, 1);
    errno = saved;
}

bool asking = false;  // a question of the program may run its own loop meanwhile

void EndFromSignal() {
    char buffer[16];
    while (read(signalPipe[0], buffer, sizeof buffer) > 0) {
    }
    if (asking) return;
    asking = true;
    ProgramCall call;
    const bool ending = AskEndSession();
    TellEndSession(ending);
    asking = false;
    if (ending) PostQuitMessage(0);
}

}  // namespace

void WatchSessionEnd() {
    static bool watching = false;
    if (watching) return;
    watching = true;
    EnsureApplication();

    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, [](QSessionManager& manager) {
        ProgramCall call;
        const bool mayAsk = manager.allowsInteraction();
        bool ending = AskEndSession();
        if (!ending && mayAsk)
            manager.cancel();
        else
            ending = true;  // a session that cannot be stopped ends regardless
        manager.release();
        TellEndSession(ending);
    });

    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] { EndFromSignal(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

}  // namespace win16::qt
