// What the files of the OS/2 system tell each other. The operations of
// platform.h are spread over them by concern: console.cpp (standard output
// over platform/shared/standard_output.h), screen.cpp (the VIO screen: what
// standard_output.h asks of a screen), keyboard.cpp (keys),
// breaks.cpp (the break key), files.cpp (search, open, delete, directory),
// own_output.cpp (the run's own files), process.cpp (entry, parameters,
// clock, exit).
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

// ---- own_output.cpp: the run's own files --------------------------------------

// What the system shows of a file: its creation and last-write stamps
// (FDATE, FTIME; a creation stamp of 0 where the file system keeps none)
// and its size.
struct FileLook {
  std::uint16_t creationDate, creationTime, writeDate, writeTime;
  std::uint32_t size;
  bool operator==(const FileLook&) const = default;
};
// Whether an entry could be one of the run's own files: not at all, it may
// be (kept and said so), or it is exactly (kept without a word).
enum class OwnMatch { kNone, kMayBe, kExactly };
// Notes the standard handles that are files, before anything is written.
void NoteOwnFiles();
// The entry path (a plain name of the current directory) as the search
// listed it, against each noted file.
OwnMatch MatchOwnFile(const FileLook& listed, const char* path);

// ---- process.cpp: Terminate (standard_output.h) ---------------------------

