// Format names: the standard names of the predefined formats, the clipboard's
// registered names for the rest.
#include "ddeml/formats.h"

#include "ddeml/handles.h"
#include "win16/ddeml.h"
#include "win16/user.h"

namespace win16::dde {
namespace {

// Maps clipboard format numbers to names and back, trying a fixed table of predefined formats
// before the clipboard's registered names. Looking a name up registers nothing; registering starts
// with the same lookup. Names compare without regard to case.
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

constexpr UINT kFirstRegistered = 0xC000;  // the clipboard numbers its registered names from here on

}  // namespace

std::string FormatName(UINT format) {
    for (const StandardFormat& f : kStandardFormats)
        if (f.number == format) return f.name;
    char name[256];
    return GetClipboardFormatName(format, name, sizeof name) > 0 ? name : std::string();
}

UINT FindFormat(std::string_view name) {
    std::string folded = FoldCase(name);
    for (const StandardFormat& f : kStandardFormats)
        if (FoldCase(f.name) == folded) return f.number;
    char registered[256];
    // Registered numbers are taken to follow one another, so the first one without a name ends the
    // scan.
    for (UINT format = kFirstRegistered; GetClipboardFormatName(format, registered, sizeof registered) > 0; ++format)
        if (FoldCase(registered) == folded) return format;
    return 0;
}

UINT RegisterFormat(std::string_view name) {
    // Without this lookup "text" would be registered as a new format instead of giving CF_TEXT.
    if (UINT found = FindFormat(name)) return found;
    return RegisterClipboardFormat(std::string(name).c_str());
}

}  // namespace win16::dde

// A null or empty name gives 0 without registering.
UINT DdeFormatOfName(LPCSTR name) { return name && *name ? win16::dde::RegisterFormat(name) : 0; }
