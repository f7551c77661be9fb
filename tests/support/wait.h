// Waiting for a state instead of a fixed time: a slow machine only takes longer.
#pragma once

#include <chrono>
#include <functional>

#include "win16/automation.h"

// Delivers events until done() holds; false when the deadline passed first. The deadline
// is generous, as it only bounds a test that would fail anyway.
inline bool WaitUntil(const std::function<bool()>& done, int seconds = 30) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        automation::ProcessEvents(5);
    }
    return true;
}
