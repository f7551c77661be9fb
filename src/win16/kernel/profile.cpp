// The user's settings as the desktop keeps them. The [intl] section is the user's
// locale: the program reads the decimal separator there, as it reads the rest of the
// desktop's number format.
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <string>

#include "win16/kernel.h"

namespace win16 {
namespace {

// The user's own number format, whatever the process has set for its conversions.
std::string UserNumberSymbol(nl_item item) {
    locale_t user = newlocale(LC_NUMERIC_MASK, "", locale_t{});
    if (!user) return {};
    std::string symbol = nl_langinfo_l(item, user);
    freelocale(user);
    return symbol;
}

std::string IntlEntry(LPCSTR key) {
    if (lstrcmpi(key, "sDecimal") == 0) return UserNumberSymbol(RADIXCHAR);
    if (lstrcmpi(key, "sThousand") == 0) return UserNumberSymbol(THOUSEP);
    return {};
}

}  // namespace
}  // namespace win16

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    std::string value;
    if (section && key && lstrcmpi(section, "intl") == 0) value = win16::IntlEntry(key);
    if (value.empty()) value = defaultText ? defaultText : "";
    const size_t length = std::min(value.size(), static_cast<size_t>(size - 1));
    value.copy(buffer, length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}
