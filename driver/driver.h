// The sweep driver: the main routine of a run, its options and the
// directory sweep. The program-wide state below starts at zero, false or
// empty, and the run relies on that (no /D leaves DaysOld at 0).
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Minimum age in days of a file to be deleted; 0 means no age was given.
extern std::int16_t DaysOld;
// /P: ask before each deletion. /V: report each deletion and close with
// the count. /L: judge every entry as a real run would, delete nothing and
// ask nothing, list what would go and close with its count.
extern bool PromptMode;
extern bool VerboseMode;
extern bool ListMode;
// The directory current at start, with its trailing backslash.
extern ShortString StartDir;

// The main routine of a run, called by the platform's process entry once
// the console and the parameters are ready. Ends through ExitProgram.
[[noreturn]] void RunProgram();

// Reads the parameters from the first to the last. Ends the run (exit 0)
// with the usage text for an empty parameter or /?, with a warning for any
// other parameter that starts with "/" and is not /P, /V, /L or /D..., and
// with a warning for a mask that holds ":", "\" or "/" (a drive or a
// directory). Every parameter that does not start with "/" is a name mask.
void OptionLoop();
// The eight lines of the usage text.
void WriteUsage();

// A name mask: a parameter that does not start with "/". Whether it matches
// a name is the persona's rule (NameMatchesMask of platform.h).
bool IsMask(const ShortString& parameter);
// Takes note of the masks among the parameters; once per run, after the
// option loop and before the sweep.
void IndexMasks();
// Whether an entry's name makes it a candidate: every name when no mask was
// given, else a name that at least one mask matches.
bool NameSelected(const ShortString& name);

// StartDir := the current directory of the current drive, with a backslash.
void CaptureStartDir();
// Under /V or /L, the line that states the cutoff as a date.
void WriteCutoff();
// Today's date string, read now and kept for the first file the sweep
// judges, so that the cutoff line and that file agree on today.
ShortString TakeToday();
// Searches StartDir, deletes every file of it that the masks select and
// that is at least DaysOld days old (asking under /P, reporting under /V;
// under /L only listing it), closes with the count under /V or /L, then
// writes an empty line.
void Sweep();
// Decides one entry of the search.
void ExamineEntry(const SearchRecord& record);
