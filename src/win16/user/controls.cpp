// The control classes CreateWindow knows, by class name.
#include <strings.h>

#include "user/button.h"
#include "user/edit.h"
#include "user/static.h"

namespace win16 {

namespace {

// "Button" stands twice because a maker returns null for a kind it does not make, and the search
// then goes on. A BS_AUTOCHECKBOX is passed over by MakePushButton and made by MakeCheckButton.
const ControlClass kControlClasses[] = {
    {"Button", MakePushButton},
    {"Button", MakeCheckButton},
    {"Edit", MakeEdit},
    {"Static", MakeStatic},
};

}  // namespace

std::unique_ptr<Window> MakeControl(const CreateParams& params) {
    for (const ControlClass& c : kControlClasses) {
        if (strcasecmp(c.name, params.className.c_str()) != 0) continue;
        if (auto made = c.make(params)) return made;
    }
    return nullptr;
}

}  // namespace win16
