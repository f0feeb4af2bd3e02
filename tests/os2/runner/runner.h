// os2run: a small OS/2 for one 32-bit LX text-mode program, for the tests.
//
// It loads the program's objects at their addresses, applies its fixups,
// gives the 16-bit services the tiled selectors they need (modify_ldt) and
// implements the services the program imports from their documented
// behaviour: DOSCALLS over a real directory (C:\ is the directory given as
// the root), VIOCALLS over an 80x25 screen of cells, KBDCALLS over keys
// given in advance. It tests the program's reading of the API, not OS/2.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

using ULONG = std::uint32_t;

// ---- main.cpp: the run's settings and its end ---------------------------------

struct Settings {
  std::string root;            // the host directory that is C:\ .
  std::string commandLine;     // the arguments, as one line
  std::string redirect;        // standard output to this file, or the console
  bool redirectEmptied = false;   // the shell's > (else >>: appended to)
  std::string errorFile;       // standard error to this file, or the console
  ULONG redirectShare = 0x40;  // the shell's sharing mode on those files
  bool noSharing = false;      // a system that neither checks sharing nor keeps open files
  bool staleOpenEntries = false;  // the search lists an open file as it was opened
  bool noCreationStamps = false;  // a volume without creation stamps (FAT)
  ULONG failStandardInfo = 0;  // DosQueryFileInfo of a standard handle answers this (0: none)
  std::string screenFile;      // the cells at the end go here
  std::string keys;            // the keys, in the notation of ParseKeys
  int breakAtDelete = 0;       // the break comes just after the Nth deletion
  ULONG breakAtDeleteSignal = 1;  // as Ctrl-C (1, XCPT_SIGNAL_INTR) or Ctrl-Break (4)
  bool trace = false;
  int now[7] = {};             // year, month, day, hour, minute, second, hundredths
  bool fixedNow = false;
  int tick = 0;                // hundredths the fixed clock advances per reading
  std::string changeAtKey;     // a file another process changes while a key is awaited
  std::string changeHow;       // grow, stamp, dir or gone
  std::string denyDelete;      // a name whose deletion the file system refuses
  ULONG denyDeleteError = 5;   // with this error number
  ULONG failFindFirst = 0;     // DosFindFirst answers this error number (0: none)
  ULONG failFindNext = 0;      // the first DosFindNext answers this one
  std::uint8_t screenAttribute = 0x07;
  int cursorRow = 0, cursorColumn = 0;
};
extern Settings TheSettings;

// The runner's exit codes for ends that are not the program's own.
inline constexpr int kEndedBySystem = 240;  // a break no handler took
inline constexpr int kRefused = 241;        // something OS/2 would not take

// Ends the run with the program's exit code (or how it was ended), writing
// the screen file.
[[noreturn]] void EndRun(int code, const char* how);
// The runner's own failure: something the program did that OS/2 would not
// take (a bad pointer, a key never typed).
[[noreturn]] void Refuse(const char* why);
void Trace(const char* format, ...);

// ---- loader.cpp -----------------------------------------------------------------

// Loads the LX file; gives the entry point and the stack top.
void LoadProgram(const char* path, ULONG& entry, ULONG& stack);
// The linear address of a 16:16 pointer; refuses a selector the runner never
// made, or a range past its 64 KiB.
std::uint8_t* Linear(std::uint32_t far1616, std::uint32_t length);
std::uint32_t TiledSelector(ULONG linear);
// Makes the tiled selectors of [base, base + size): 16-bit code or data.
void MakeTiles(ULONG base, ULONG size, bool code);

// ---- doscalls.cpp, files.cpp ------------------------------------------------------

// The address of DOSCALLS.ordinal, or 0.
ULONG DosEntry(ULONG ordinal);
// At the first key read, another process changes the file of
// --change-at-key, as it might while the program waits for an answer.
void ChangeFileAtKey();
// The exception handlers: the signal exception raised as OS/2 raises it at
// a break; a handler that does not take it leaves the system's default,
// which ends the process.
void RaiseSignal(ULONG which);

// ---- standard_files.cpp: the standard handles --------------------------------

// Opens the files the shell redirected standard output and error to.
void OpenStandardFiles();
// The host descriptor of standard handle 0-2 when it is a file, else -1.
int StandardFile(ULONG handle);
// Whether status is the file of a redirected standard handle; gives it as
// the shell's open left it.
bool StandardFileAtOpen(const struct stat& status, struct stat& atOpen);
// DosWrite to standard output or error: the screen, or the file.
ULONG WriteStandardHandle(ULONG handle, const char* bytes, ULONG count, ULONG& written);

// ---- screen.cpp -----------------------------------------------------------------

// The 16:16 address of a 16-bit entry of VIOCALLS or KBDCALLS, or 0.
std::uint32_t Entry16(const std::string& module, ULONG ordinal);
void ScreenStart();
void ScreenTty(const char* bytes, ULONG count);
// Writes the 25 rows of 80 cells (character, attribute), then the cursor's
// row and column, to path.
void WriteScreen(const std::string& path);
// Parses the keys: plain characters, and {F1}, {E0:48} (an extended key
// with E0h), {00:3B} (one with 0), {^C} and {^BREAK} (the break keys).
void ParseKeys(const std::string& keys);
