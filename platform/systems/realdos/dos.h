// What the files of the real DOS system tell each other. The operations of
// platform.h are spread over them by concern: console.cpp (standard output
// over platform/shared/standard_output.h, and how a break ends the run),
// screen.cpp (the text screen: what standard_output.h asks of a screen), break_key.cpp (the break key looked for), keyboard.cpp (keys),
// files.cpp (search, open, delete, directory), own_output.cpp (the run's own
// files), process.cpp (entry, parameters, clock, exit). Keyboard, files and
// console call the break gate (platform/shared/break_gate.h) at its safe
// points, which asks break_key whether the break was pressed and console to
// end the run by it; process uses console and break_key; console uses
// screen; keyboard marks a break it reads (break_key); files and process use own_output, which asks process for the
// date (ReadDate) when it notes the run's own files: the one pair that call
// each other. All of them use the services (services.h), which end the
// process (Terminate).
#pragma once

#include <cstdint>

#include "platform/shared/standard_output.h"

// ---- screen.cpp: the text screen at the cursor ------------------------------

// Reads the video mode, the screen's size, the cursor and the attribute of
// the cell under it. ScreenPut, ScreenColumn, ScreenStartAttribute:
// standard_output.h.
void ScreenStart();

// ---- break_key.cpp: the break key, looked for -------------------------------

// Prepares for the run: a break flag left by an earlier program is
// cleared, and DOS's own break interrupt (23h) only marks the break.
void BreakStart();
// BreakKeyPressed of the break gate (platform/shared/break_gate.h): whether
// Ctrl-C or Ctrl-Break was pressed since the start: typed ahead in the
// keyboard buffer, in the BIOS break flag, or marked (by interrupt 23h, or
// MarkBreak when a key read gave it).
void MarkBreak();
// Whether a key word of the BIOS keyboard is the break (0000h, or 03h).
inline bool IsBreakKey(std::uint16_t key) { return key == 0 || (key & 0xFF) == 0x03; }
// Empties the keyboard buffer and clears the BIOS break flag.
void ForgetBreak();

// ---- console.cpp: standard output, and how a break ends the run -----------

// Starts the screen and decides once whether standard output is the
// console (IOCTL 4400h). ShowLineBeingAnswered, FlushOutput, FailRun:
// standard_output.h.
void ConsoleStart();
// EndByBreak and EndByInterruption of the break gate: "^C" and a line end,
// on standard output and on the screen, the keys typed ahead discarded;
// exit code 255.

// ---- own_output.cpp: the run's own files ------------------------------------

// Takes note of the standard handles that are files on the current drive,
// with their date stamps and sizes, before anything is written to them.
void NoteOwnFiles();
// Whether there is any: only then can a file of the sweep be one.
bool OwnFilesHere();
// Learns each one's size and date stamp as they are now. Called before a
// file of the sweep is opened: the seek it makes has DOSBox write out the
// output it holds, so the file opened next shows what was written.
void LookAtOwnFiles();
// Whether a file of the swept directory with this date stamp and size
// could be one of them (own_output.cpp says when): it is then kept.
bool MayBeOwnFile(std::uint32_t stamp, std::uint32_t size);
