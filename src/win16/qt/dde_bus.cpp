// DDEML's bus peer on the D-Bus session bus: the served names (dde_service.cpp) and
// the instances' client connections (dde_client.cpp).
#include "qt/dde_bus.h"

#include "qt/dde_wire.h"

namespace win16::qt {
namespace {

class DdeBus : public driver::DdeBusPeer {
public:
    // A connection kept open tells that the bus is there, without asking it each time.
    bool Available() override {
        if (!reached_ || sd_bus_is_open(reached_->get()) <= 0) reached_ = OpenConnection("kobaltix-dde");
        return reached_ != nullptr;
    }

    std::unique_ptr<driver::DdeServiceEndpoint> OpenService(driver::DdeServiceEvents& events) override {
        return OpenServiceEndpoint(events);
    }

    std::unique_ptr<driver::DdeClientBus> OpenClient(driver::DdeClientEvents& events) override {
        return OpenClientBus(events);
    }

private:
    std::shared_ptr<BusConnection> reached_;
};

}  // namespace

void InstallDdeBus() { driver::InstallDdeBus(std::make_unique<DdeBus>()); }

}  // namespace win16::qt
