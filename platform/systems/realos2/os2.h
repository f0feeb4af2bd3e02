// What the files of the OS/2 system tell each other. The operations of
// platform.h are spread over them by concern: console.cpp (standard output,
// screen or redirected), screen.cpp (the VIO screen), keyboard.cpp (keys),
// breaks.cpp (the break key), files.cpp (search, open, delete, directory),
// process.cpp (entry, parameters, clock, exit).
#pragma once

#include <cstdint>

// ---- screen.cpp: the VIO screen at the cursor -------------------------------

// Reads the screen's size, the cursor and the attribute of the cell under it.
void ScreenStart();
// The attribute of the cell under the cursor at start, blink bit cleared.
std::uint8_t ScreenStartAttribute();
// 13 to column 1, 10 one line down, 8 one column left (not past column 1),
// 7 the bell; any other byte is drawn in attribute, wrapping after the last
// column and scrolling below the last line. The cursor follows at once.
void ScreenPut(char c, std::uint8_t attribute);
// The cursor's column, 1 for the leftmost.
std::uint8_t ScreenColumn();

// ---- console.cpp: standard output -------------------------------------------

// Decides once whether standard output is the console (DosQueryHType).
void ConsoleStart();
// Redirected output only: shows the line written since the last line end on
// the screen, and keeps showing what follows until the next line end, so
// that a question is seen by whoever answers it.
void ShowLineBeingAnswered();
// Writes redirected output held back; a failed write ends the run.
void FlushOutput();
// Ends the run at once after a failed console write or file close: the
// message on the screen, exit code kIoFailureExit.
[[noreturn]] void FailRun(const char* message);

// ---- breaks.cpp: the break key ------------------------------------------------

// Registers the handler of the signal exceptions; record lives in the frame
// of the process entry, which never returns, as the system requires.
struct ExceptionRegistration;
void BreakStart(ExceptionRegistration& record);
// From a deletion to the end of its report line a break waits: HoldBreak at
// the deletion, ReleaseBreak at the next line end, key read, search step or
// deletion, which ends the run if a break came meanwhile.
void HoldBreak();
void ReleaseBreak();

// ---- process.cpp ------------------------------------------------------------

// Ends the process with code; nothing is flushed.
[[noreturn]] void Terminate(std::uint8_t code);

inline constexpr std::uint8_t kIoFailureExit = 74;
inline constexpr std::uint8_t kBreakExit = 255;
