// Format names. Registered formats are kept in a small table of this area's own, in
// the number range the clipboard uses for registered formats.
#include "ddeml/formats.h"

#include <vector>

#include "ddeml/handles.h"
#include "win16/user.h"

namespace win16::dde {
namespace {

struct StandardFormat {
    UINT number;
    const char* name;
};

constexpr StandardFormat kStandardFormats[] = {
    {CF_TEXT, "TEXT"},       {CF_BITMAP, "BITMAP"}, {CF_METAFILEPICT, "METAFILEPICT"},
    {CF_SYLK, "SYLK"},       {CF_DIF, "DIF"},       {CF_TIFF, "TIFF"},
    {CF_OEMTEXT, "OEMTEXT"}, {CF_DIB, "DIB"},       {CF_PALETTE, "PALETTE"},
    {CF_PENDATA, "PENDATA"}, {CF_RIFF, "RIFF"},     {CF_WAVE, "WAVE"},
};

constexpr UINT kFirstRegistered = 0xC000;
constexpr UINT kLastRegistered = 0xFFFF;

std::vector<std::string>& Registered() {
    static std::vector<std::string> names;
    return names;
}

}  // namespace

std::string FormatName(UINT format) {
    for (const StandardFormat& f : kStandardFormats)
        if (f.number == format) return f.name;
    if (format >= kFirstRegistered && format - kFirstRegistered < Registered().size())
        return Registered()[format - kFirstRegistered];
    return {};
}

UINT FindFormat(std::string_view name) {
    std::string folded = FoldCase(name);
    for (const StandardFormat& f : kStandardFormats)
        if (FoldCase(f.name) == folded) return f.number;
    for (size_t i = 0; i < Registered().size(); ++i)
        if (FoldCase(Registered()[i]) == folded) return kFirstRegistered + static_cast<UINT>(i);
    return 0;
}

UINT RegisterFormat(std::string_view name) {
    if (name.empty()) return 0;
    if (UINT found = FindFormat(name)) return found;
    if (Registered().size() > kLastRegistered - kFirstRegistered) return 0;
    Registered().emplace_back(name);
    return kFirstRegistered + static_cast<UINT>(Registered().size() - 1);
}

}  // namespace win16::dde
