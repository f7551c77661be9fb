#include "qt/shared_bus.h"

namespace win16::qt {

BusConnection* SharedSessionBus() {
    // Never closed: it lives for the process, as the application does.
    static BusConnection* const bus = OpenSessionBus("kobaltix").release();
    return bus;
}

}  // namespace win16::qt
