// Lookup of the program's resources by name, without regard to case.
#pragma once

#include "win16/resource.h"

namespace win16 {

const ResourceTable* Resources();  // none before SetResourceTable
const MenuResource* FindMenuResource(LPCSTR name);
const AcceleratorResource* FindAcceleratorResource(LPCSTR name);
const DialogResource* FindDialogResource(LPCSTR name);
const IconResource* FindIconResource(LPCSTR name);
LPCSTR FindStringResource(UINT id);  // none when the table has no such entry

}  // namespace win16
