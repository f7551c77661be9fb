// A tiny test window: its procedure records every message and lets a test answer some.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <QImage>

#include "win16.h"
#include "win16/automation.h"

constexpr COLORREF kBlue = 0x00FF0000;  // RGB(0, 0, 255)

// A paint that floods the whole client area blue: only the invalid part takes it.
std::optional<LRESULT> FloodBlue(HWND hwnd, UINT msg, WPARAM, LPARAM);
bool IsBlue(QRgb p);
bool IsWhite(QRgb p);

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
    // A window of the test class, shown, painted once and with nothing recorded yet.
    HWND ShownAndPainted();
    HWND MakeButton(HWND parent, int id, const char* text, DWORD style = WS_CHILD | WS_VISIBLE);
    // The messages seen so far of this kind (all kinds: 0).
    std::vector<Seen> SeenOf(UINT message) const;
    std::vector<UINT> Order(std::initializer_list<UINT> kinds) const;
    void Forget() { seen.clear(); }

    // Fetches and dispatches what the queue holds, as a program's loop does (offering
    // keys to the table first, when one is given), for about this long.
    void Pump(int milliseconds = 0, HACCEL accel = nullptr);
    // The client area as drawn.
    QImage Image(HWND hwnd) const;

    std::vector<HWND> windows;
};
