// Any service name, process number and bus name through the checks that name DDE
// servers on the session bus, in this process with no bus: a server's name is a valid
// bus name that the checks give back to its service and process whatever the case of
// the service, any name that passes as a server's is a valid bus name, and a name on
// its way to the bus is UTF-8 that gives its bytes back.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "ddeml/transport.h"
#include "fuzz_support.h"
#include "kernel/strings.h"

using namespace win16::dde;

namespace {

// What the bus takes as a name to own: at most 255 bytes, two elements or more, each
// of [A-Za-z0-9_-] and not starting with a digit.
bool IsValidBusName(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    int elements = 0;
    size_t start = 0;
    for (;;) {
        size_t end = name.find('.', start);
        std::string_view element = name.substr(start, end == std::string_view::npos ? end : end - start);
        if (element.empty() || (element[0] >= '0' && element[0] <= '9')) return false;
        for (char c : element)
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
                return false;
        ++elements;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return elements >= 2;
}

std::string AsciiCase(std::string text, bool upper) {
    for (char& c : text) {
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

void CheckServerName(const std::string& service, long pid) {
    const std::string name = ServiceBusName(service, pid);
    // A service the program could register always has a name; one of 1 KiB may not.
    if (!service.empty() && pid > 0 && service.size() <= 40) Check(!name.empty(), "no bus name for service " + service);
    if (name.empty()) return;
    Check(IsValidBusName(name), "not a bus name: " + name);
    Check(InstancePid(name) == pid, "the name " + name + " does not give its process back");
    Check(IsServiceBusName(name, service) && IsServiceBusName(name, ""), name + " is not its service's");
    Check(
        ServiceBusName(AsciiCase(service, true), pid) == name && ServiceBusName(AsciiCase(service, false), pid) == name,
        "the case of the service changes its bus name " + name);
}

void CheckForeignName(const std::string& busName, const std::string& service) {
    const long pid = InstancePid(busName);
    Check(pid >= 0 && pid < 1'000'000'000, "a process number out of range from " + busName);
    if (IsServiceBusName(busName, service)) {
        Check(IsServiceBusName(busName, ""), busName + " passes for a service but not as a server's name");
        // The bus lists no name longer than 255 bytes; of those it might, only bus names pass.
        Check(busName.size() > 255 || IsValidBusName(busName),
              busName + " passes as a server's name and is no bus name");
        Check(pid > 0, busName + " passes with no process");
    }
}

void CheckBusText(const std::string& name) {
    const std::string text = NameToBus(name);
    Check(win16::IsValidUtf8(text), "a name goes to the bus as text that is not UTF-8");
    if (win16::IsValidUtf8(name)) {
        Check(text == name, "UTF-8 changed on its way to the bus");
    } else {
        std::string bytes;
        Check(win16::Utf8ToWindows1252(text, &bytes) && bytes == name, "a name's bytes do not come back from the bus");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // A process number has at most nine digits (the kernel's limit is seven); none and
    // negative ones are tried as well.
    const long pid = in.ConsumeIntegralInRange<long>(-1, 999'999'999);
    const std::string service = in.ConsumeRandomLengthString(300);
    const std::string busName = in.ConsumeRandomLengthString(300);
    CheckServerName(service, pid);
    CheckForeignName(busName, service);
    CheckForeignName(ServiceBusName(service, pid > 0 ? pid : 1) + busName, service);
    CheckBusText(service);
    CheckBusText(busName);
    return 0;
}
