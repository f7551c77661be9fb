/*
 * Builds bus names from a service and process id, recognises and parses them, and converts names
 * between program bytes and bus text. Matching never decodes: it encodes the wanted service and
 * compares. No state is kept here, but NameFromBus depends on which string handles exist when it
 * runs.
 */
#include "ddeml/transport.h"

#include <cstdio>

#include "ddeml/handles.h"
#include "kernel/strings.h"

namespace win16::dde {
namespace {

constexpr std::string_view kPrefix = "org.kobaltix.DDE.";
constexpr std::string_view kInstance = ".instance";
constexpr size_t kMaxBusName = 255;

std::string EncodeService(std::string_view service) {
    std::string encoded;
    for (char raw : service) {
        char c = raw >= 'a' && raw <= 'z' ? static_cast<char>(raw - 'a' + 'A') : raw;
        bool digit = c >= '0' && c <= '9';
        // Only a leading digit is escaped: "3d" becomes "_33D".
        if ((c >= 'A' && c <= 'Z') || c == '_' || (digit && !encoded.empty())) {
            encoded += c;
        } else {
            char hex[4];
            // Without the unsigned cast a negative char would sign-extend and print as FFFFFFE9,
            // not E9.
            std::snprintf(hex, sizeof hex, "_%02X", static_cast<unsigned char>(c));
            encoded += hex;
        }
    }
    return encoded;
}

bool IsEncodedElement(std::string_view element) {
    if (element.empty() || (element[0] >= '0' && element[0] <= '9')) return false;
    for (char c : element)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

}  // namespace

std::string ServiceBusName(std::string_view service, long pid) {
    if (service.empty() || pid <= 0) return {};
    std::string name = std::string(kPrefix) + EncodeService(service) + std::string(kInstance) + std::to_string(pid);
    return name.size() <= kMaxBusName ? name : std::string();
}

bool IsServiceBusName(std::string_view busName, std::string_view service) {
    if (!busName.starts_with(kPrefix) || InstancePid(busName) == 0) return false;
    busName.remove_prefix(kPrefix.size());
    // If the dot of ".instance" was the prefix's own, rfind now finds nothing and the lower-case
    // remainder matches no service.
    std::string_view element = busName.substr(0, busName.rfind(kInstance));
    return service.empty() ? IsEncodedElement(element) : element == EncodeService(service);
}

long InstancePid(std::string_view busName) {
    size_t at = busName.rfind(kInstance);
    if (at == std::string_view::npos) return 0;
    std::string_view digits = busName.substr(at + kInstance.size());
    // Nine digits fit a 32-bit long; barring a leading zero gives each pid one spelling and keeps
    // 0 for failure.
    if (digits.empty() || digits.size() > 9 || digits[0] == '0') return 0;
    long pid = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

std::string NameToBus(std::string_view name) { return win16::AnsiToUtf8(name); }

std::string NameFromBus(std::string_view text) {
    std::string bytes;
    // Bytes that are valid UTF-8 are rejected because NameToBus would have sent them unchanged,
    // not decoded.
    if (text.size() > kMaxNameBytes || StringExists(text) || !win16::Utf8ToWindows1252(text, &bytes) ||
        win16::IsValidUtf8(bytes) || !StringExists(bytes))
        return std::string(text);
    return bytes;
}

bool SessionBusAvailable() {
    driver::DdeBusPeer* bus = driver::DdeBus();
    return bus && bus->Available();
}

}  // namespace win16::dde
