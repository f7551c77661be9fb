#include "qt/eventloop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

#include "driver/event_loop.h"
#include "qt/application.h"

namespace win16::qt {
namespace {

// Nesting of waits: only a wait in progress needs ending.
int waiting = 0;

class EventLoop : public driver::EventLoopPeer {
public:
    void ProcessPending() override { ProcessPendingEvents(); }

    void Wait(int milliseconds) override {
        EnsureApplication();
        QTimer limit;
        if (milliseconds >= 0) {
            limit.setSingleShot(true);
            limit.setTimerType(Qt::PreciseTimer);
            limit.start(milliseconds);
        }
        ++waiting;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        --waiting;
    }

    void WakeUp() override { qt::WakeUp(); }
};

}  // namespace

void ProcessPendingEvents() {
    EnsureApplication();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WakeUp() {
    // Outside a wait the queue is looked at before the next one begins.
    if (waiting == 0) return;
    if (auto* dispatcher = QCoreApplication::instance() ? QAbstractEventDispatcher::instance() : nullptr)
        dispatcher->wakeUp();
}

void InstallEventLoop() { driver::InstallEventLoop(std::make_unique<EventLoop>()); }

}  // namespace win16::qt
