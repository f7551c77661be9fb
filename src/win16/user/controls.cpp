// The control classes CreateWindow knows, by class name.
#include <strings.h>

#include "user/window.h"

namespace win16 {

std::unique_ptr<Window> MakePushButton(const CreateParams& params);   // qt/button.cpp
std::unique_ptr<Window> MakeCheckButton(const CreateParams& params);  // qt/check_window.cpp
std::unique_ptr<Window> MakeEdit(const CreateParams& params);         // qt/edit_window.cpp
std::unique_ptr<Window> MakeStatic(const CreateParams& params);       // qt/static_window.cpp

namespace {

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
