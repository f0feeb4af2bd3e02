// The platform operations: the only way agecut reaches its console, keyboard,
// clock, file system, parameters and exit code.
//
// The portable subsystems (driver, console, calendar, stopwatch, files) call
// nothing else. A deliverable is the core linked with one persona (what the
// program claims to be: platform/personas/, whose persona.h says what a
// persona defines) and one system (what it runs on: platform/systems/NAME/,
// which defines every other operation and the process entry). The process
// entry prepares the parameters and the console and calls the driver's
// RunProgram(); UpperChar and UnpackStamp need no system and come with the
// core (stamp_and_case.cpp).
//
// Results are as the portable code relies on them; statuses are 0 for
// success or one of the error numbers below, in the DOS numbering, which
// every system maps its own failures onto.
//
// The break key. Under a persona whose break is deferred (persona.h), the
// break ends the run only inside WaitKey, SearchFirst, SearchNext,
// RemoveFile and a ConsoleWrite that begins a line; under one whose break is
// not deferred, where it arrives. Under either, never between a deletion and
// the end of its report line: from a RemoveFile to the next line end of the
// console (or the next key read, search step or deletion) a break, and every
// other request to end the run, waits. So no file is ever gone without its
// line, where the run reports one. The rule is written once, in the break
// gate (platform/shared/break_gate.h), which every system calls at these
// points.
#pragma once

#include <cstdint>

#include "platform/short_string.h"

// ---- Deliverable constants ------------------------------------------------

// The platform tag of the banner, with its colour code ("|15[DOS 16bit]").
ShortString PlatformTag();
// The attribute mask the sweep searches with (3Fh for DOS, 37h for OS/2).
std::uint8_t SearchMask();
// Whether a name mask of the command line matches an entry's name, by the
// persona's rule (platform/personas/wildcards.h): DOS's fields of name and
// extension, or OS/2's "*" that runs across dots.
bool NameMatchesMask(const ShortString& mask, const ShortString& name);

// ---- Console --------------------------------------------------------------

// Draws one character at the cursor in the current text attribute. 13 moves
// to column 1, 10 one line down in the same column, 8 one column left (never
// past column 1), 7 rings the bell; anything else is drawn and the cursor
// advances, wrapping after the last column. Visible before the call returns,
// or at the latest at the next line end, key read or exit. A write the
// console cannot complete ends the run at once (host: exit code 74).
void ConsoleWrite(char c);
// ConsoleWrite of each of the count characters in turn, with the same
// effect; a system may take the run in one piece.
void ConsoleWriteText(const char* text, int count);
// ConsoleWrite of 13, then 10.
void ConsoleNewLine();
// attribute := (attribute AND 70h) OR n for n up to 15, else
// OR ((n AND 0Fh) OR 80h).
void SetForeground(std::uint8_t colour);
// attribute := (attribute AND 8Fh) OR ((n AND 7) x 16).
void SetBackground(std::uint8_t colour);
// The cursor's column, 1 for the leftmost.
std::uint8_t CursorColumn();

// ---- Keyboard -------------------------------------------------------------

// One character, waited for, not echoed. An extended key (function or
// cursor key) gives 0, and the next call its scan code at once: a 0 is
// always followed by a scan code, so a caller that takes the two together
// never waits for, or swallows, a key of its own.
char WaitKey();
// a to z become A to Z; everything else is returned unchanged.
char UpperChar(char c);

// ---- Clock ----------------------------------------------------------------

struct DateReading {
  std::uint16_t year;   // in full, as 2000
  std::uint8_t month;   // 1-12
  std::uint8_t day;     // 1-31
  std::uint8_t weekday; // 0-6 from Sunday
};
struct ClockReading {
  std::uint8_t hour, minute, second, hundredths;
};
// Today's local date.
DateReading ReadDate();
// The local time of day, hundredths truncated.
ClockReading ReadClock();

// ---- Directory search -----------------------------------------------------

// Entry attribute bits.
inline constexpr std::uint8_t kAttrReadOnly = 0x01;
inline constexpr std::uint8_t kAttrHidden = 0x02;
inline constexpr std::uint8_t kAttrSystem = 0x04;
inline constexpr std::uint8_t kAttrVolume = 0x08;
inline constexpr std::uint8_t kAttrDirectory = 0x10;
inline constexpr std::uint8_t kAttrArchive = 0x20;

// ---- Error numbers ----------------------------------------------------------

inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorPathNotFound = 3;
inline constexpr int kErrorAccessDenied = 5;      // refused: rights, a directory, not a plain file
inline constexpr int kErrorInvalidHandle = 6;
inline constexpr int kErrorNoMoreFiles = 18;
inline constexpr int kErrorWriteProtected = 19;   // a read-only medium or file system
inline constexpr int kErrorWriteFault = 29;
inline constexpr int kErrorReadFault = 30;        // the medium failed (an I/O error)
inline constexpr int kErrorGeneralFailure = 31;
inline constexpr int kErrorSharingViolation = 32; // another process holds the file
inline constexpr int kErrorLockViolation = 33;

// Why a system keeps a file it will not judge at all. These are no error
// numbers of any system: a system gives one where it knows the file must be
// kept though nothing refused it (an entry no DOS directory can hold, a
// file that may be the run's own output). Given as a search record's
// lookStatus, from OpenExisting or from RemoveFile, the file is kept
// whatever its age; given by ReadStamp with the stamp set, the file is
// judged by that stamp and kept only where it would otherwise go. Either
// way the sweep writes "file: NAME - kept (REASON)." in every mode (under
// /L too) and counts the file as kept.
inline constexpr int kKeptFirst = 1000;
inline constexpr int kKeptMayBeOwnOutput = 1000;   // may be this run's output
inline constexpr int kKeptNotADosName = 1001;      // a name no DOS directory holds
inline constexpr int kKeptImpossibleDate = 1002;   // a date no calendar holds
inline constexpr int kKeptLeftOver = 1003;         // left by an interrupted run
inline constexpr int kKeptNameNotHeld = 1004;      // a name no text holds whole (too long, not Unicode)
inline constexpr int kKeptLast = 1004;
inline constexpr bool IsKeptReason(int status) { return status >= kKeptFirst && status <= kKeptLast; }

// One directory entry as the search delivers it. The portable code reads
// name, attribute, size and lookStatus; handle belongs to the
// implementation.
struct SearchRecord {
  ShortString name;
  std::uint8_t attribute = 0;
  std::uint64_t size = 0;  // bytes of the entry, as the directory lists it
  // 0, or why nothing could be learnt of an entry the directory lists (an
  // error number): it is there, but its kind, rights and date are unknown,
  // and attribute and size say nothing.
  int lookStatus = 0;
  std::int32_t handle = -1;
};

// Starts a search of the directory named by pattern (a directory with its
// trailing backslash, then "*.*"). An entry is delivered when each of its
// hidden, system and directory bits is also in mask. Gives 0 with the first
// entry in record, or an error number (18 when there is none) and leaves the
// record's name and attribute as they were.
int SearchFirst(const ShortString& pattern, std::uint8_t mask, SearchRecord& record);
// The next entry of the same search; the status as for SearchFirst: 18 at
// the end of the directory, another error number when it could not be read
// on.
int SearchNext(SearchRecord& record);
// Releases what the search holds, if anything.
void SearchEnd(SearchRecord& record);

// ---- Files ----------------------------------------------------------------

using FileHandle = std::int32_t;

// Opens an existing file of the current directory for reading and writing;
// writes nothing. Fails for a missing name, a directory and a volume label
// (whatever their other attribute bits), a read-only file, and a file
// another process holds under a conflicting sharing mode. Gives 0 and sets handle, or an error number.
int OpenExisting(const ShortString& name, FileHandle& handle);
// The last-write date stamp of an open file: gives 0 and sets stamp, a
// kept reason (kKept...) and sets stamp, or an error number and stamp 0.
int ReadStamp(FileHandle handle, std::uint32_t& stamp);
// Closes an open file. A failing close ends the run at once.
void CloseFile(FileHandle handle);

struct UnpackedStamp {
  std::uint16_t year;  // 1980 + bits 31-25
  std::uint8_t month, day, hour, minute, second;
};
// Date stamp (FAT packed form) to its fields; seconds are always even.
UnpackedStamp UnpackStamp(std::uint32_t stamp);

// Deletes one file of the current directory by name. Gives 0, or 2 (missing),
// 5 (access denied: read-only, a directory, refused), 19 (a write-protected
// medium), 32 (held by another process), 30 (the medium failed), or another
// error number. A file opened last is deleted only while it is still the
// very file that was opened.
int RemoveFile(const ShortString& name);
// What RemoveFile of the file named would give now, as far as the system
// can tell without deleting anything: 0, or the error number or kept
// reason of its refusal, found by the same checks. A list run asks it
// where a real run deletes.
int CheckRemoveFile(const ShortString& name);
// The size in bytes of the file the last successful RemoveFile deleted, as
// the last look before its deletion showed it.
std::uint64_t RemovedSize();

// The current directory of a drive (0 current, 1 = A, ...): letter, colon,
// backslash and the path from the root without a trailing backslash; for a
// root the first three alone.
ShortString DriveDirectory(std::uint8_t drive);

// ---- Process --------------------------------------------------------------

// The number of parameters, and parameter i counted from 1 (empty beyond the
// count).
int ArgCount();
ShortString ArgText(int index);
// Ends the process with code 0-255.
[[noreturn]] void ExitProgram(std::uint8_t code);

// ---- Working storage --------------------------------------------------------

// What the driver keeps for each parameter of a run (its index of name
// masks) grows with the number of parameters, which only the platform
// knows the bounds of: a DOS command tail of 127 characters holds at most
// 64, a host argument vector tens of thousands. So the portable code holds
// no such table itself (on DOS it would take room from the one segment of
// code, data and stack for parameters that cannot come); each platform
// hands out storage for as many parameters as it can deliver.
inline constexpr int kWorkspaceWordsPerParameter = 4;
// The run's working storage, the same on every call: sets words to its
// length, at least kWorkspaceWordsPerParameter x ArgCount(), and gives its
// start. Its content is the caller's, undefined until written. Where the
// platform cannot provide it, words is 0 and the caller must do without.
std::uint32_t* ParameterWorkspace(std::int32_t& words);
