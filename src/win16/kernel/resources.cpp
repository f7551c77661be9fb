/*
 * Answers resource lookups from the one table SetResourceTable installs: named kinds by a linear
 * search that ignores case, strings by number. The table is kept by pointer, not copied, so it
 * must outlive its use here and the pointers into it that lookups return. Until one is set, each
 * lookup gives null.
 */
#include "kernel/resources.h"

#include <strings.h>

namespace win16 {
namespace {

const ResourceTable* table = nullptr;

// The first match wins: of two names differing only in case, the later is never found.
template <typename T>
const T* FindNamed(const T* list, int count, LPCSTR name) {
    if (!list || !name) return nullptr;
    for (int i = 0; i < count; ++i)
        if (strcasecmp(list[i].name, name) == 0) return &list[i];
    return nullptr;
}

}  // namespace

const ResourceTable* Resources() { return table; }

const MenuResource* FindMenuResource(LPCSTR name) {
    return table ? FindNamed(table->menus, table->menuCount, name) : nullptr;
}
const AcceleratorResource* FindAcceleratorResource(LPCSTR name) {
    return table ? FindNamed(table->accelerators, table->acceleratorCount, name) : nullptr;
}
const DialogResource* FindDialogResource(LPCSTR name) {
    return table ? FindNamed(table->dialogs, table->dialogCount, name) : nullptr;
}
const IconResource* FindIconResource(LPCSTR name) {
    return table ? FindNamed(table->icons, table->iconCount, name) : nullptr;
}
LPCSTR FindStringResource(UINT id) {
    if (!table) return nullptr;
    for (int i = 0; i < table->stringCount; ++i)
        if (table->strings[i].id == id) return table->strings[i].text;
    return nullptr;
}

}  // namespace win16

void SetResourceTable(HINSTANCE, const ResourceTable* resources) { win16::table = resources; }
