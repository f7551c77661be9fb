// A tiny test window: its procedure records every message and lets a test answer some.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "win16.h"
#include "win16/automation.h"

struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class WindowTest : public ::testing::Test {
public:
    static std::vector<Seen> seen;
    // Answers a message instead of DefWindowProc when it returns a value.
    static std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> answer;

protected:
    void SetUp() override;
    void TearDown() override;

    // A window of the test class, hidden until shown.
    HWND MakeWindow(DWORD style = WS_OVERLAPPEDWINDOW, int width = 300, int height = 200);
    HWND MakeButton(HWND parent, int id, const char* text, DWORD style = WS_CHILD | WS_VISIBLE);
    // The messages seen so far of this kind (all kinds: 0).
    std::vector<Seen> SeenOf(UINT message) const;
    std::vector<UINT> Order(std::initializer_list<UINT> kinds) const;
    void Forget() { seen.clear(); }

    // Runs the program's loop as a program does until the quit message.
    int RunLoop(HACCEL accel = nullptr);

    std::vector<HWND> windows;
};
