// The bus under DDEML: how names are spelt on the session bus and the limits every
// server holds its clients to. The driver's bus peer carries every text as the bus
// spells it; the server and client halves read and write names in that form.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ddeml/handles.h"
#include "driver/dde_bus.h"

namespace win16::dde {

// What one client may ask of one server instance. A name may be longer than any the
// program registers (a path of 256 bytes), short of what only a hostile client sends.
inline constexpr size_t kMaxNameBytes = 1024;  // service, topic, item and format names
inline constexpr size_t kMaxDataBytes = 64 * 1024;
inline constexpr size_t kMaxConversations = 256;
inline constexpr size_t kMaxLinks = 1024;

// org.kobaltix.DDE.<SERVICE>.instance<PID>: SERVICE upper-cased, every byte outside
// A-Z0-9_ written as _ and two hex digits, and so is a leading digit, which a bus name
// element may not start with. Empty when the name would not be a valid bus name.
std::string ServiceBusName(std::string_view service, long pid);
// The bus names of every instance serving the service; every service for "".
bool IsServiceBusName(std::string_view busName, std::string_view service);
// The process an instance's bus name claims to be in; 0 for a name of another form.
long InstancePid(std::string_view busName);

// Bus strings are UTF-8. A name that is valid UTF-8 goes as it is; one that is not goes
// decoded as Windows-1252, one character a byte. A text that comes back in that form
// names those bytes again when a string handle of them exists and none of the text's
// own UTF-8 bytes does.
std::string NameToBus(std::string_view name);
std::string NameFromBus(std::string_view text);

using Fault = driver::DdeFault;
using Outcome = driver::DdeOutcome;
using Pairs = driver::DdePairs;

bool SessionBusAvailable();

// A registered service name of an instance, served on a bus connection of its own.
struct ServiceKey {
    DWORD instance;
    DWORD service;
};

// What the service's bus endpoint reports its calls to (server.cpp), the names as the
// bus spells them; null when no service has the key.
driver::DdeServiceEvents* FindServiceCalls(ServiceKey key);

}  // namespace win16::dde
