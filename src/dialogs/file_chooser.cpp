// Every file the timer asks for is chosen here, through the common file dialog.
#include <cstring>

#include "core/timer_file.h"
#include "dialogs/dialogs.h"

#define CUSTOM_TYPES_SIZE 128

// The length of a list of types, with the empty text that ends it.
static size_t TypesLength(LPCSTR types) {
    size_t length = 0;
    while (types[length]) length += std::strlen(types + length) + 1;
    return length + 1;
}

// Custom types go to the chooser as a copy, which it may change to what the user typed.
BOOL ChooseFile(HWND owner, const FileChoice* choice, LPSTR path, DWORD size) {
    OPENFILENAME ofn;
    char custom[CUSTOM_TYPES_SIZE];
    char folder[PATH_SIZE];

    std::memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    if (choice->customTypes) {
        size_t length = TypesLength(choice->types);
        if (length > sizeof custom) return FALSE;
        std::memcpy(custom, choice->types, length);
        ofn.lpstrCustomFilter = custom;
        ofn.nMaxCustFilter = static_cast<DWORD>(length);
    } else {
        ofn.lpstrFilter = choice->types;
    }
    ofn.nFilterIndex = choice->typeIndex;
    ofn.lpstrFile = path;
    ofn.nMaxFile = size;
    folder[0] = '\0';
    if (choice->inTimerFolder) FolderOf(CurrentPath, folder, sizeof folder);
    ofn.lpstrInitialDir = folder[0] ? folder : NULL;
    ofn.lpstrTitle = choice->title;
    ofn.Flags = choice->flags;
    ofn.lpstrDefExt = choice->extension;
    return GetOpenFileName(&ofn);
}
