#include "qt/eventloop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include "qt/application.h"

namespace win16::qt {

void ProcessPendingEvents() {
    EnsureApplication();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitForEvents(int milliseconds) {
    EnsureApplication();
    QTimer limit;
    if (milliseconds >= 0) {
        limit.setSingleShot(true);
        limit.setTimerType(Qt::PreciseTimer);
        limit.start(milliseconds);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void WakeUp() {
    if (auto* dispatcher = QCoreApplication::instance() ? QAbstractEventDispatcher::instance() : nullptr)
        dispatcher->wakeUp();
}

}  // namespace win16::qt

namespace win16::qt {

bool Unattended() {
    EnsureApplication();
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

}  // namespace win16::qt
