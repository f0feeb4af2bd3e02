// The rooms of the POSIX host layer and what they offer one another.
//
// Each file of platform/systems/posix/ owns one concern and its state: main.cpp the
// process entry, process.cpp the standard descriptors, the start and the
// end of a run, screen.cpp the console output, echo.cpp the question shown
// where it is answered, terminal.cpp the terminal's key mode, keyboard.cpp
// the keys, signals.cpp the break key and the signals, freshness.cpp how
// long a look is trusted, local_time.cpp the conversion to local time,
// clock.cpp the date and the time of day, search.cpp the directory search,
// locks.cpp other processes' locks, access.cpp the user's rights,
// set_aside.cpp the deletion that leaves no moment open, watch.cpp whether
// others change the directory meanwhile, files.cpp opening, stamping and
// deleting, conventions.cpp --help and --version.
// What the program claims to be (tag, mask,
// parameters, break key) is the persona's, linked beside. No room
// reads another's variables; they meet only through the functions below.
#pragma once

#include <cerrno>
#include <cstdint>
#include <ctime>

#include <sys/stat.h>

#include "platform/personas/persona.h"
#include "platform/platform.h"
#include "platform/short_string.h"

// ---- process.cpp ----------------------------------------------------------

// Prepares the host for a run: standard descriptors, console, signals,
// parameters. The process entry calls it, then RunProgram.
void HostStart(int argc, char** argv);

// Whether the file is one of the process's own standard input, output or
// error (as they were at start): never deleted, as a log it writes into the
// swept directory would be.
bool IsOwnStandardFile(const struct stat& status);

// Before the search: when the file behind a standard descriptor could not
// be looked at (fstat failed, other than for a closed descriptor), the
// program cannot tell its own files from the others, so it deletes nothing:
// a line on standard error, exit code kOwnFilesUnknownExit.
void EndIfOwnFilesUnknown();
inline constexpr int kOwnFilesUnknownExit = 71;

// ---- conventions.cpp ------------------------------------------------------

// Before the parameters reach the persona: --help becomes /?, --version
// writes the name and version and ends the process (exit code 0).
void TakeHostConventions(int count, char** texts);

// The exit code of a run whose console output could not be written.
inline constexpr int kConsoleFailureExit = 74;
// The exit code of a command line the program would have to cut: for
// agecut-dos longer than a DOS tail, for agecut-os2 a parameter longer than
// a text holds.
inline constexpr int kCommandLineTooLongExit = 64;
// RefuseCommandLine (persona.h) writes why, "; nothing was done" and a line
// end on standard error and exits with kCommandLineTooLongExit.

// ---- screen.cpp -----------------------------------------------------------

// Decides how standard output is drawn: as a text screen on a terminal
// (colours unless NO_COLOR is set), as plain text elsewhere; a closed
// standard output is a console that fails at its first write.
void ScreenStart(bool outputClosed);
// Writes what is held; a write that fails ends the run (ConsoleFailed).
void FlushScreen();
// The held start of a UTF-8 sequence goes out as it is (or as stand-ins).
void ReleasePendingCharacter();
// Brings the terminal back to its default colours, if they were changed.
void ResetColours();
// The last words of a run ended by the break key: what is held, "^C" and a
// line end, the default colours; a failure to write them is ignored.
void WriteBreakWords();
// Ends the run at once with kConsoleFailureExit and one line on standard
// error, the terminal restored.
[[noreturn]] void ConsoleFailed();
// agecut-dos: a remembered Ctrl-C ends the run here, with 255.
void CheckBreak();
// The same before console output, except while a deletion's report line is
// written: from the deletion to the end of its line (or the next key read,
// search step or deletion) the break waits, so that no deleted file goes
// unreported.
void CheckBreakBeforeOutput();
// Ends the run (ConsoleFailed) when standard output is a pipe or socket
// whose reader has gone: a deletion could not be told to anyone.
void EndIfReaderGone();

// ---- echo.cpp -------------------------------------------------------------

// What the console drew (plain, the stand-ins as drawn), a carriage return
// and a line feed, as the console goes.
void LineDrawn(const unsigned char* bytes, int count);
void LineReturned();
void LineFed();
// Shows the line drawn since the last line end on fd as well, and what is
// drawn after it up to and including the next line end: a question reaches
// whoever answers it, with its answer. A write to fd that fails is ignored.
void EchoLineTo(int fd);
// Writes a carriage return and the line drawn since the last line end
// (plain) on fd again; a failed write is ignored.
void RedrawLineOn(int fd);

// ---- terminal.cpp ---------------------------------------------------------

// Takes the terminal's settings as they are now; false off a terminal.
bool SaveTerminal();
// No line editing, no echo, one byte a read; TCSANOW keeps what was typed
// ahead.
void EnterKeyMode();
// Back to the saved settings, if key mode is on.
void RestoreTerminal();
// The same from a signal handler.
void RestoreTerminalFromSignal();
// Whether key mode is on.
bool KeyModeActive();
// The console tells whether it left colours other than the default in force,
// so that a signal that ends the run can bring the default back (one write,
// nothing held is touched).
void NoteColoursChanged(bool changed);
void ResetColoursFromSignal();
// The terminal the keys come from, for writing, when standard output does
// not show it (a file, a pipe, another terminal): standard input itself
// when it is open for writing, else that terminal opened by its name.
// -1 when standard output is that terminal, or it cannot be written.
int AnswererTerminal();

// ---- signals.cpp ----------------------------------------------------------

// The signal handlers only remember: the break key (agecut-dos), a
// continue. The console acts on the break (CheckBreak).
bool BreakIsPending();
// From a deletion to the end of its report line the break waits, and so
// does a signal that ends the run (SIGTERM, SIGHUP, SIGQUIT, and SIGINT where
// the break is not deferred): its handler only remembers it meanwhile.
void HoldBreakUntilLineEnd();
bool BreakIsHeld();
// Called by the console once a line end has been written, and by every
// break check: a signal held back ends the run here.
void LineEnded();
// Ends the run by a signal held back, if one came: where the console waits
// for a reader, which may never come.
void EndIfSignalled();
void InstallSignals();
// Whether the run has been continued (SIGCONT) since the last call.
bool TakeContinued();

// ---- freshness.cpp --------------------------------------------------------

// What the host has looked at is trusted for a short while: up to 10 ms
// from the moment just before the look (the kernel's lock list likewise), and never across a key read (a
// prompt can last any time). Past that, it looks again before it deletes.
inline constexpr long kTrustNs = 10'000'000;
struct Moment {
  struct timespec at;
  unsigned keyReads;
};
Moment Now();
bool Fresh(const Moment& then);
// Counted by WaitKey: how many keys have been asked for; a look is never
// trusted across one.
void NoteKeyRead();
unsigned KeyReadCount();

// A look at a file decides its deletion only while it is the host's last
// call of the kernel: every room calls KernelCalled before each system call
// it makes once the run has started (a signal handler too), and a look
// notes KernelCallCount after itself. A deletion whose look is not the
// last call looks again, directly before it deletes.
void KernelCalled();
unsigned KernelCallCount();

// ---- local_time.cpp -------------------------------------------------------

// The local date and time of an instant in the time zone in force, as
// localtime_r gives them (weekday 0 for Sunday). An instant the C library
// cannot convert gives the last second of kYearAhead or the first of
// kYearBehind, by its sign, so that it is never taken for a date in range.
struct HostLocalTime {
  int year, month, day, hour, minute, second, weekday;
};
inline constexpr int kYearAhead = 2147483647;
inline constexpr int kYearBehind = -2147483647;

// The offsets from UTC of a few UTC hours, remembered by whoever converts
// instants that often share an hour (the clock, the files).
struct OffsetCache {
  static constexpr int kSlots = 4;
  long long hour[kSlots] = {-1, -1, -1, -1};  // the UTC hours the offsets hold for
  long offset[kSlots] = {};
  int next = 0;
};
HostLocalTime LocalFields(time_t when, OffsetCache& cache);

// ---- search.cpp -----------------------------------------------------------

// The lstat the search took of the entry it delivered last, and the
// KernelCallCount just after it, when that entry has this name; null
// otherwise.
const struct stat* ListedStatus(const ShortString& name, unsigned& lookedAt);

// ---- locks.cpp ------------------------------------------------------------

// Whether the kernel's list, where it can be trusted, shows an exclusive
// lock of another process on the file; false where it cannot be trusted.
bool ListedAsLocked(const struct stat& status);
// Just before a deletion: 0 when no other process holds an exclusive lock
// on the file named, which must still be the judged one; 32 when one does;
// another error number when the file cannot be asked or is not the judged
// one any more.
int LockedNow(const char* name, const struct stat& judged);

// ---- set_aside.cpp --------------------------------------------------------

// Deletes the entry name, whose last look gave looked, with no moment open
// for another file to take its place: moved to a name only this run uses,
// checked there, unlinked, or put back. 0, or an error number.
int DeleteSetAside(const char* name, const struct stat& looked);
// That name (".agecut-PID"), the same throughout the run.
const char* SetAsideName();

// ---- watch.cpp ------------------------------------------------------------

// Whether a deletion may take the fast way, the unlink directly after the
// last look: the current directory is watched, and no other process has
// been seen putting a file under a name or changing one since the watch
// began. The first call begins the watch; false for the rest of the run
// once others were seen or where the watch cannot be had. System calls
// only at the first call and when events have come, so it is asked before
// the last look.
bool OthersQuiet();
// Directly before the unlink: nothing has come since OthersQuiet read what
// had. No system call.
bool NothingArrived();
// Ends the watch; the next OthersQuiet begins one on the directory then
// current (the host's tests change directory between sweeps).
void WatchStop();

// ---- access.cpp -----------------------------------------------------------

// Takes the effective user and groups once, at start.
void AccessStart();
// Whether the user may open the file for reading and writing, as an open
// would judge it, ACLs included; a system call only where the mode bits
// and the owner cannot settle it.
bool MayReadAndWrite(const struct stat& status, const char* name);

// ---- Errors ---------------------------------------------------------------

// A host error number in the DOS numbering the program knows: the one that
// says what happened, general failure where none does.
inline int DosError(int error) {
  switch (error) {
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES: case EPERM: return kErrorAccessDenied;
    case EROFS: return kErrorWriteProtected;
    case EIO: return kErrorReadFault;
    case EBUSY: case ETXTBSY: case ENOLCK: return kErrorSharingViolation;
    default: return kErrorGeneralFailure;
  }
}
