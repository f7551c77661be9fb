// Clipboard formats of the items: the one list every item uses, merging lists for
// the Formats items, and the names formats travel under.
#include <cstring>

#include "dde/registry.h"

const WORD TextFormatList[] = {CF_TEXT, 0};

struct StandardFormatName {
    WORD number;
    LPCSTR name;
};

static const StandardFormatName StandardFormatNames[] = {
    {CF_TEXT, "TEXT"},
    {CF_BITMAP, "BITMAP"},
    {CF_METAFILEPICT, "METAFILEPICT"},
    {CF_SYLK, "SYLK"},
    {CF_DIF, "DIF"},
    {CF_TIFF, "TIFF"},
    {CF_OEMTEXT, "OEMTEXT"},
    {CF_DIB, "DIB"},
    {CF_PALETTE, "PALETTE"},
    {CF_PENDATA, "PENDATA"},
    {CF_RIFF, "RIFF"},
    {CF_WAVE, "WAVE"},
    {0, NULL},
};

// Keeps the order of first appearance; at most capacity - 1 formats and the 0.
void MergeFormatList(WORD* merged, int capacity, const WORD* formats) {
    if (!merged || !formats) return;
    int count = 0;
    while (merged[count]) count++;
    for (; *formats && count < capacity - 1; formats++) {
        int i = 0;
        while (i < count && merged[i] != *formats) i++;
        if (i == count) merged[count++] = *formats;
    }
    merged[count] = 0;
}

LPSTR FormatName(WORD format, LPSTR buffer, int size) {
    for (const StandardFormatName* standard = StandardFormatNames; standard->number; standard++) {
        if (standard->number == format) {
            strncpy(buffer, standard->name, static_cast<size_t>(size));
            return buffer;
        }
    }
    if (GetClipboardFormatName(format, buffer, size) == 0) buffer[0] = '\0';
    return buffer;
}
