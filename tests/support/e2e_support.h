// Support for the end-to-end tests of the built programs: temporary
// directories of files with chosen last-write times, runs with captured
// output, and runs on a pseudo-terminal driven by a script of keys.
//
// Every run has a deadline: a program that hangs is killed and the result
// says so, so no test can hang.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

namespace e2e {

// The local time zone of every run: Central European, with daylight saving.
inline constexpr const char* kTimeZone = "CET-1CEST,M3.5.0,M10.5.0/3";

// Sets kTimeZone for the test process too, so that local times agree.
void UseTestTimeZone();

// A fresh empty directory, removed with its contents on destruction.
class TempDir {
 public:
  TempDir();
  // Under base instead of the tests' own directory.
  explicit TempDir(const std::string& base);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Another process that holds exclusive locks on files and keeps them until
// it is destroyed; the locks are taken, in the order of paths, when the
// constructor returns. With churning, it runs on one processor (so that all
// its locks share one of the kernel's per-processor lists, newest first)
// and, once it holds paths, flocks the churning files and lets them go,
// over and over. It raises its own limit of open files as far as its hard
// limit allows where the paths need more (LockHolderCanHold).
class LockHolder {
 public:
  enum class Kind { Flock, Posix, Ofd, Lease };
  LockHolder(const std::vector<std::string>& paths, Kind kind, const std::vector<std::string>& churning = {});
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  bool holding() const { return holding_; }

 private:
  int pid_ = -1;
  bool holding_ = false;
};

// Whether a LockHolder may open count paths at once: the hard limit of open
// files leaves room for them beside the standard descriptors.
bool LockHolderCanHold(size_t count);

// Old files in directory named after each kind of exclusive lock, each
// held by another process: kLockedNames, sorted. Empty when a lock could not
// be taken.
inline const std::vector<std::string> kLockedNames = {"flocked", "leased", "ofdlocked", "posixlocked"};
std::vector<std::unique_ptr<LockHolder>> LockedOldFiles(const std::string& directory);

// Local time: today's date moved by -daysAgo days, at hour:minute.
time_t LocalTime(int daysAgo, int hour = 12, int minute = 0);
// The local date of an instant as the program writes dates: "mm-dd-yyyy".
std::string DateText(time_t when);
// Local time of a calendar date.
time_t LocalDate(int year, int month, int day, int hour = 12, int minute = 0);

// A name of many in a fixture: the stem followed by the number ("f17").
// Built by appending: "f" + std::to_string(i) inserts at the front of the
// temporary, and GCC 12 at -O3 takes the inlined insertion for an
// overlapping copy of an impossible size (a false -Wrestrict).
inline std::string NumberedName(const char* stem, int number) {
  std::string name(stem);
  name += std::to_string(number);
  return name;
}

// Creates a regular file (or, for the variants, sets the time of what is
// there) with last-write time when; symbolic links get their own time.
void MakeFile(const std::string& path, time_t when, const std::string& content = "x");
void SetTime(const std::string& path, time_t when);
bool Exists(const std::string& path);  // without following a link
// The names in a directory, sorted, without "." and "..".
std::vector<std::string> Names(const std::string& directory);
// What a file holds; empty when it cannot be read.
std::string Contents(const std::string& path);

struct Result {
  std::string output;  // standard output (on a terminal: everything it showed)
  std::string errors;  // standard error, off a terminal
  int exitCode = -1;   // when it exited
  int signal = 0;      // when a signal ended it
  bool timedOut = false;
};

enum class Output {
  Pipe,        // captured
  Closed,      // descriptor 1 closed
  Full,        // /dev/full: every write fails with ENOSPC
  BrokenPipe,  // a pipe whose reader is gone before the start
};

// How long a test waits for anything (a run, a lock holder, a line of
// output) before it gives up and reports what it has.
inline constexpr int kWaitSeconds = 60;

struct Options {
  std::string directory;       // the working directory of the run
  std::string input;           // standard input (a pipe) unless inputFromNull
  bool inputFromNull = false;  // standard input from /dev/null
  bool closeInput = false;     // descriptor 0 closed
  bool closeErrors = false;    // descriptor 2 closed
  Output output = Output::Pipe;
  // When set, the reader of the output goes away once this text has come;
  // only then is the input written.
  std::string closeOutputAfter;
  bool removeDirectoryFirst = false;  // the working directory is deleted before the program starts
  // On a terminal: standard input is the terminal opened anew, for reading
  // only.
  bool inputReadOnly = false;
  std::vector<std::string> environment;  // extra NAME=VALUE settings
  double deadlineSeconds = kWaitSeconds;
  // Standard output to this file (created or emptied) instead of a pipe.
  std::string outputFile;
  // Standard input from this file instead of a pipe, standard error to this
  // one (created or emptied) instead of a pipe.
  std::string inputFile;
  std::string errorFile;
  long fileSizeLimit = 0;  // bytes, for RLIMIT_FSIZE, when not 0
  // The output pipe is non-blocking on the program's side, and its reader
  // takes a pause of readPauseMs before each read of at most 512 bytes.
  bool nonBlockingOutput = false;
  int readPauseMs = 0;
  // Standard input is a pipe left non-blocking on the program's side, and
  // each answer is written only once the output has shown the next
  // question ("(Y/n)? ") after the one before; input is written after them.
  bool nonBlockingInput = false;
  std::vector<std::string> answersAfterQuestions;
  // A command the program runs under, such as {"unshare", "--pid", ...}.
  std::vector<std::string> wrapper;
};

// Runs program with args off a terminal.
Result Run(const std::string& program, const std::vector<std::string>& args, const Options& options);

// A step of a terminal session: wait until the output so far, without its
// colour sequences and carriage returns, contains expect (from the point
// the last step matched), then send keys.
struct Step {
  Step(std::string expected, std::string keys = "") : expect(std::move(expected)), send(std::move(keys)) {}
  std::string expect;
  std::string send;
  int signal = 0;                // sent to the program after the keys, when not 0
  std::function<void()> before;  // run once expect has come, before the keys
};

// Runs program on a pseudo-terminal of the given width; the terminal's
// own settings after the run are reported in terminalRestored (echo and
// canonical mode back on).
struct TerminalResult : Result {
  bool terminalRestored = false;
};
TerminalResult RunOnTerminal(const std::string& program, const std::vector<std::string>& args,
                             const Options& options, const std::vector<Step>& steps, int columns = 80);

// The path of libfaketime, or null where it is not installed.
const char* FakeTimeLibrary();
// Whether a command (run through the shell, output discarded) succeeds:
// what a test needs of the machine (a mount, a namespace, a tool).
bool MachineCan(const std::string& command);

// The text without ANSI sequences and carriage returns.
std::string Plain(const std::string& terminalOutput);

// Occurrences of needle in haystack.
int Count(const std::string& haystack, const std::string& needle);

}  // namespace e2e
