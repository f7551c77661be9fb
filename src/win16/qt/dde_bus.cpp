// DDEML's bus peer on the D-Bus session bus: the served names (dde_service.cpp) and
// the instances' client connections (dde_client.cpp).
#include "qt/dde_bus.h"

#include "qt/dde_wire.h"
#include "qt/shared_bus.h"

namespace win16::qt {
namespace {

class DdeBus : public driver::DdeBusPeer {
public:
    // The process's own connection, kept open, tells that the bus is there.
    bool Available() override {
        BusConnection* bus = SharedSessionBus();
        return bus && sd_bus_is_open(bus->get()) > 0;
    }

    std::unique_ptr<driver::DdeServiceEndpoint> OpenService(driver::DdeServiceEvents& events) override {
        return OpenServiceEndpoint(events);
    }

    std::unique_ptr<driver::DdeClientBus> OpenClient(driver::DdeClientEvents& events) override {
        return OpenClientBus(events);
    }
};

}  // namespace

// Hands the driver its bus peer; connections are opened later, when a service or client is asked
// for.
void InstallDdeBus() { driver::InstallDdeBus(std::make_unique<DdeBus>()); }

}  // namespace win16::qt
