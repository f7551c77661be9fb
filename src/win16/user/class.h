// Window classes the program registers.
#pragma once

#include <string>

#include "win16/user.h"

namespace win16 {

struct WindowClass {
    std::string name;
    UINT style;
    WNDPROC proc;
    HINSTANCE instance;
    HICON icon;
    HCURSOR cursor;
    HBRUSH background;
    std::string menuName;  // empty: no class menu
};

const WindowClass* FindClass(const char* name);

}  // namespace win16
