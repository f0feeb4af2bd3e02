// What the files of the real DOS system tell each other. The operations of
// platform.h are spread over them by concern: console.cpp (standard output,
// screen or redirected, and the break key acted on), screen.cpp (the text
// screen), break_key.cpp (the break key looked for), keyboard.cpp (keys),
// files.cpp (search, open, delete, directory), process.cpp (entry,
// parameters, clock, exit). The calls run one way: keyboard, files and
// process use console; console uses screen and break_key; all of them use
// the services (services.h), which end the process (Terminate).
#pragma once

#include <cstdint>

// ---- screen.cpp: the text screen at the cursor ------------------------------

// Reads the video mode, the screen's size, the cursor and the attribute of
// the cell under it.
void ScreenStart();
// The attribute of the cell under the cursor at start, blink bit cleared.
std::uint8_t ScreenStartAttribute();
// 13 to column 1, 10 one line down, 8 one column left (not past column 1),
// 7 the bell; any other byte is drawn in attribute, wrapping after the last
// column and scrolling below the last line. The cursor follows at once.
void ScreenPut(char c, std::uint8_t attribute);
// The cursor's column, 1 for the leftmost.
std::uint8_t ScreenColumn();

// ---- break_key.cpp: the break key, looked for -------------------------------

// Prepares for the run: a break flag left by an earlier program is
// cleared, and DOS's own break interrupt (23h) only marks the break.
void BreakStart();
// Whether Ctrl-C or Ctrl-Break was pressed since the start: typed ahead in
// the keyboard buffer, in the BIOS break flag, or marked by interrupt 23h.
bool BreakPressed();
// Whether a key word of the BIOS keyboard is the break (0000h, or 03h).
inline bool IsBreakKey(std::uint16_t key) { return key == 0 || (key & 0xFF) == 0x03; }
// Empties the keyboard buffer and clears the BIOS break flag.
void ForgetBreak();

// ---- console.cpp: standard output, and where the break is acted on --------

// Decides once whether standard output is the console (IOCTL 4400h).
void ConsoleStart();
// Redirected output only: shows the line written since the last line end on
// the screen, and keeps showing what follows until the next line end, so
// that a question is seen by whoever answers it.
void ShowLineBeingAnswered();
// Writes redirected output held back; a failed write ends the run.
void FlushOutput();
// The next line is the report of a deletion just made or refused: it is
// written whole before a break is acted on.
void ExpectReportLine();
// Acts on a break pressed since the start (EndByBreak). Called at a key
// read, a search step and before a deletion; the console itself looks at
// every write that begins a line.
void CheckBreak();
// "^C" and a line end, on standard output and on the screen, the keys typed
// ahead discarded; exit code 255.
[[noreturn]] void EndByBreak();
// Ends the run at once after a failed console write or file close: the
// message on the screen, exit code kIoFailureExit.
[[noreturn]] void FailRun(const char* message);

inline constexpr std::uint8_t kIoFailureExit = 74;
