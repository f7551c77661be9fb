#include "ddeml/transport.h"

#include <cstdio>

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
        if ((c >= 'A' && c <= 'Z') || c == '_' || (digit && !encoded.empty())) {
            encoded += c;
        } else {
            char hex[4];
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
    if (!busName.starts_with(kPrefix)) return false;
    busName.remove_prefix(kPrefix.size());
    size_t at = busName.rfind(kInstance);
    if (at == std::string_view::npos) return false;
    std::string_view element = busName.substr(0, at);
    std::string_view pid = busName.substr(at + kInstance.size());
    if (pid.empty() || pid[0] == '0') return false;
    for (char c : pid)
        if (c < '0' || c > '9') return false;
    return service.empty() ? IsEncodedElement(element) : element == EncodeService(service);
}

}  // namespace win16::dde
