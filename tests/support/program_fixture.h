// A test fixture for the program's parts: the real resources, a fresh timer record and
// an untitled timer, and a plain main window to own the dialogs.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/app.h"
#include "core/timer_file.h"
#include "core/timer_record.h"
#include "res/kbx.h"
#include "win16/automation.h"

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        static WORD registered = 0;
        if (!registered) {
            WNDCLASS wc = {};
            wc.lpfnWndProc = DefWindowProc;
            wc.hInstance = ProgramInstance;
            wc.lpszClassName = "KBXTESTOWNER";
            registered = RegisterClass(&wc);
        }
        SetResourceTable(ProgramInstance, &KbxResources);
        // Trusted log paths are the test's own, never the user's.
        std::filesystem::remove_all(ConfigFolder());
        setenv("XDG_CONFIG_HOME", ConfigFolder().c_str(), 1);
        InitTimerRecord();
        CurrentPath[0] = '\0';
        MainWindow =
            CreateWindow("KBXTESTOWNER", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, NULL, NULL, ProgramInstance, NULL);
        ShowWindow(MainWindow, SW_SHOWNORMAL);
        automation::ClearMessageBoxes();
        automation::ClearFileDialogs();
        automation::ClearStartedPrograms();
    }
    void TearDown() override {
        // A handler still waiting belongs to a dialog that never showed.
        EXPECT_EQ(automation::DropDialogHandlers(), 0) << "a dialog handler never ran";
        DestroyWindow(MainWindow);
        MainWindow = NULL;
        SetResourceTable(ProgramInstance, &KbxResources);
        automation::UseRealClock();
        std::filesystem::remove_all(ConfigFolder());
    }

    static std::string ConfigFolder() { return "/tmp/kbx-config-" + std::to_string(getpid()); }

    // Runs a dialog through its opener, worked by the handler while it is open; a
    // handler that does not run (no dialog showed) fails the test.
    static int Run(int (*opener)(HWND), std::function<void(HWND)> handler) {
        bool ran = false;
        automation::OnNextDialog([&ran, handler = std::move(handler)](HWND dialog) {
            ran = true;
            handler(dialog);
        });
        const int result = opener(MainWindow);
        EXPECT_TRUE(ran) << "the dialog never showed: its handler did not run";
        return result;
    }

    static std::string ItemText(HWND dialog, int id) {
        char text[1024];
        GetDlgItemText(dialog, id, text, sizeof text);
        return text;
    }

    // Clicks a control and lets the dialog handle what the click sent.
    static void ClickItem(HWND dialog, int id) {
        automation::Click(GetDlgItem(dialog, id));
        automation::ProcessEvents();
    }
};
