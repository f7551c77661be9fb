// What the fuzz targets share: the real program started untitled on an offscreen
// desktop and a private session bus, its message loop, a scratch folder and a check
// that stops the run with a message libFuzzer keeps beside the input.
#pragma once

#include <string>

#include "win16.h"

// Starts the program once per process: a bus of its own, offscreen, untitled, with the
// clock held still so that every figure of one input comes from one second.
void StartFuzzedProgram();

// The program's loop until nothing is pending, keys through the accelerator table.
void PumpProgram();

// A folder of this process's own, on a memory disk where there is one.
const std::string& ScratchFolder();

// For a target that fuzzes a piece in this process: the platform offscreen, and the
// settings folder in the scratch folder, so that nothing of the user's is read or
// written. Once per process; later calls do nothing.
void UseScratchDesktop();

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// Stops the run: the input broke what the program promises.
[[noreturn]] void Fail(const std::string& what);
inline void Check(bool holds, const std::string& what) {
    if (!holds) Fail(what);
}

// The text of a DDE data handle up to its zero byte, and whether the zero byte was there.
std::string DataText(HDDEDATA data, bool* terminated);

constexpr LONG kFuzzClock = 1'000'000'000;
