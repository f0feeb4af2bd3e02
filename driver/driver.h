// The sweep driver: the main routine of a run, its options and the
// directory sweep. The program-wide state below starts at zero, false or
// empty, and the run relies on that (no /D leaves DaysOld at 0).
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Minimum age in days of a file to be deleted; 0 means no age was given.
extern std::int16_t DaysOld;
// /P: ask before each deletion. /V: report each deletion.
extern bool PromptMode;
extern bool VerboseMode;
// The directory current at start, with its trailing backslash.
extern ShortString StartDir;

// The main routine of a run, called by the platform's process entry once
// the console and the parameters are ready. Ends through ExitProgram.
[[noreturn]] void RunProgram();

// Reads the parameters from the first to the last. Ends the run (exit 0)
// with the usage text for an empty parameter or /?, and with a warning for
// any other parameter that starts with "/" and is not /P, /V or /D....
void OptionLoop();
// The seven lines of the usage text.
void WriteUsage();

// StartDir := the current directory of the current drive, with a backslash.
void CaptureStartDir();
// Searches StartDir, deletes every file of it that is at least DaysOld days
// old (asking under /P, reporting under /V), then writes an empty line.
void Sweep();
// Decides one entry of the search.
void ExamineEntry(const SearchRecord& record);
