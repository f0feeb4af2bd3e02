// What the files of the OS/2 system tell each other. The operations of
// platform.h are spread over them by concern: console.cpp (standard output
// over platform/shared/standard_output.h), screen.cpp (the VIO screen: what
// standard_output.h asks of a screen), keyboard.cpp (keys),
// breaks.cpp (the break key), files.cpp (search, open, delete, directory),
// process.cpp (entry, parameters, clock, exit).
#pragma once

#include <cstdint>

#include "platform/shared/standard_output.h"

// ---- screen.cpp: the VIO screen at the cursor -------------------------------

// Reads the screen's size, the cursor and the attribute of the cell under
// it. ScreenPut, ScreenColumn, ScreenStartAttribute: standard_output.h.
void ScreenStart();

// ---- console.cpp: standard output -------------------------------------------

// Starts the screen and decides once whether standard output is the console
// (DosQueryHType). ShowLineBeingAnswered, FlushOutput, FailRun:
// standard_output.h.
void ConsoleStart();

// ---- breaks.cpp: the break key ------------------------------------------------

// Registers the handler of the signal exceptions; record lives in the frame
// of the process entry, which never returns, as the system requires.
struct ExceptionRegistration;
void BreakStart(ExceptionRegistration& record);
// BreakKeyPressed, EndByBreak and EndByInterruption of the break gate
// (platform/shared/break_gate.h) are defined there too.

// ---- process.cpp: Terminate (standard_output.h) ---------------------------

inline constexpr std::uint8_t kBreakExit = 255;
