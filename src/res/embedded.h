// Files of src/res built into the program as bytes (generated from the files at build
// time). Each array ends with one NUL beyond its size, so the help reads as a text.
#pragma once

#include <cstddef>

#define KBX_EMBEDDED(name)             \
    extern const unsigned char name[]; \
    extern const std::size_t name##Size;

KBX_EMBEDDED(KbxIcon16)
KBX_EMBEDDED(KbxIcon24)
KBX_EMBEDDED(KbxIcon32)
KBX_EMBEDDED(KbxIcon48)
KBX_EMBEDDED(KbxIcon64)
KBX_EMBEDDED(KbxIcon128)
KBX_EMBEDDED(KbxIcon256)
KBX_EMBEDDED(KbxRunningIcon16)
KBX_EMBEDDED(KbxRunningIcon24)
KBX_EMBEDDED(KbxRunningIcon32)
KBX_EMBEDDED(KbxRunningIcon48)
KBX_EMBEDDED(KbxRunningIcon64)
KBX_EMBEDDED(KbxRunningIcon128)
KBX_EMBEDDED(KbxRunningIcon256)
KBX_EMBEDDED(KbxHelpHtml)

#undef KBX_EMBEDDED
