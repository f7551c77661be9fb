// Small test dialogs and a test dialog procedure that records what it is sent.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "win16.h"
#include "win16/automation.h"

// Control identifiers of the test templates.
enum : int {
    kLabel = 100,
    kNarrow = 101,   // an edit that does not scroll; in CANCELDEF also a static after it
    kWide = 102,     // an edit that scrolls
    kLogging = 103,  // "&Logging On", an automatic check box
    kDisabled = 104,
    kApply = 105,  // "&Apply", a push button
    kIcon = 108,
    kSolo1 = 4,  // automatic radio buttons, each its own group
    kSolo2 = 8,
    kPairA = 20,  // two automatic radio buttons in one group
    kPairB = 21,
};

struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class DialogTest : public ::testing::Test {
public:
    // What the test procedure saw, in order.
    static std::vector<Message> seen;
    // Returned for WM_INITDIALOG.
    static BOOL initResult;
    // When set, Cancel (and Escape) leave the dialog open, as a box that only OK closes.
    static bool ignoreCancel;
    // Runs for every WM_COMMAND before the procedure's own handling of OK and Cancel.
    static std::function<void(HWND, WPARAM, LPARAM)> onCommand;
    // Runs for WM_INITDIALOG.
    static std::function<void(HWND)> onInit;
    // What the main window's procedure saw.
    static std::vector<Message> mainSeen;

protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the dialog over the main window, the handler inside it; a handler that does not
    // run (no dialog showed) fails the test.
    int Run(const char* name, std::function<void(HWND)> handler);
    int Notifications(int id, WORD code) const;
    std::string Text(HWND dialog, int id) const;

    HWND main = nullptr;
};
