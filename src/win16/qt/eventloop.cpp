#include "qt/eventloop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

#include "qt/application.h"

namespace win16::qt {

void ProcessPendingEvents() {
    EnsureApplication();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

namespace {

// Nesting of WaitForEvents: only a wait in progress needs ending.
int waiting = 0;

}  // namespace

void WaitForEvents(int milliseconds) {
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

void WakeUp() {
    // Outside a wait the queue is looked at before the next one begins.
    if (waiting == 0) return;
    if (auto* dispatcher = QCoreApplication::instance() ? QAbstractEventDispatcher::instance() : nullptr)
        dispatcher->wakeUp();
}

}  // namespace win16::qt
