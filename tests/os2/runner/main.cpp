// os2run [options] PROGRAM.EXE [PARAMETERS...]
//
//   --root DIR        the host directory that is C:\ (default: the current one)
//   --cwd SUB         the current directory under it (default: C:\ itself)
//   --line TEXT       the arguments as one command line (default: the
//                     parameters joined by blanks)
//   --redirect FILE   standard output to FILE, appended to (the shell's >>),
//                     not the console; the shell opens it before the start
//   --redirect-new FILE  the same, emptied first (the shell's >)
//   --error FILE      standard error to FILE, appended to
//   --share none|write   the sharing mode of the shell's open of those files:
//                     deny none (the default) or deny writing
//   --no-sharing      a system that neither checks sharing modes nor refuses
//                     to delete an open file (a layer that models neither)
//   --stale-open-entries  the search lists a redirected file with its
//                     last-write stamp and size as the shell's open left them
//   --no-creation-stamps  a volume that keeps no creation stamps (FAT)
//   --fail-standard-info N  DosQueryFileInfo of a standard handle answers N
//   --screen FILE     the 80x25 cells at the end: 4000 bytes of character and
//                     attribute, then the cursor's row and column, the bells
//   --keys KEYS       the keys typed, in advance (screen.cpp: ParseKeys)
//   --break-at-delete N[:break]  the break (Ctrl-C, or Ctrl-Break) just
//                     after the Nth deletion
//   --now Y-M-D-h-m-s-hh  a fixed clock (default: the host's local time)
//   --tick N          the fixed clock advances N hundredths at each reading
//   --deny-delete NAME[=N]  the file system refuses to delete NAME with
//                     error N (default 5, access denied)
//   --change-at-key NAME=HOW  at the first key read another process changes
//                     NAME of the current directory: grow (a byte more), stamp (last written a day
//                     later), dir (a directory in its place), gone (deleted)
//   --fail-find-first N  DosFindFirst answers N (3 path not found, say)
//   --fail-find-next N   the first DosFindNext answers N
//   --attribute XX    the screen's attribute at start (hexadecimal)
//   --cursor R,C      the cursor at start (from 0)
//   --trace           each service call on standard error
//
// The exit code is the program's, kEndedBySystem when a break ended it that
// no handler took, kRefused when it did what OS/2 would not take (named on
// standard error).
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runner.h"

Settings TheSettings;

void Trace(const char* format, ...) {
  if (!TheSettings.trace) return;
  va_list list;
  va_start(list, format);
  std::fputs("os2run: ", stderr);
  std::vfprintf(stderr, format, list);
  std::fputc('\n', stderr);
  va_end(list);
}

void EndRun(int code, const char* how) {
  Trace("end: %s, code %d", how, code);
  WriteScreen(TheSettings.screenFile);
  std::fflush(nullptr);
  _exit(code);
}

void Refuse(const char* why) {
  std::fprintf(stderr, "os2run: %s\n", why);
  EndRun(kRefused, why);
}

namespace {

[[noreturn]] void Usage() {
  std::fputs("usage: os2run [--root DIR] [--cwd SUB] [--line TEXT] [--redirect FILE | --redirect-new FILE]\n"
             "              [--error FILE] [--share none|write] [--no-sharing] [--stale-open-entries]\n"
             "              [--no-creation-stamps] [--fail-standard-info N] [--screen FILE]\n"
             "              [--keys KEYS] [--break-at-delete N[:break]] [--now Y-M-D-h-m-s-hh] [--tick N]\n"
             "              [--deny-delete NAME[=N]] [--fail-find-first N] [--fail-find-next N]\n"
             "              [--change-at-key NAME=grow|stamp|dir|gone]\n"
             "              [--attribute XX]\n"
             "              [--cursor R,C] [--trace] PROGRAM.EXE [PARAMETERS...]\n",
             stderr);
  std::exit(2);
}

// Starts the program on its own stack as OS/2 starts a process: the return
// address, the module handle, a reserved word, the environment and the
// command line on the stack.
[[noreturn]] void Start(ULONG entry, ULONG stack) {
  auto* top = reinterpret_cast<ULONG*>(stack);
  top[-1] = 0;
  top[-2] = 0;
  top[-3] = 0;
  top[-4] = 1;
  top[-5] = 0;
  ULONG esp = stack - 20;
  asm volatile("movl %0, %%esp\n\tjmp *%1" : : "r"(esp), "r"(entry) : "memory");
  __builtin_unreachable();
}

}  // namespace

int main(int argc, char** argv) {
  int i = 1;
  bool lineGiven = false;
  std::string cwd;
  char here[4096];
  if (getcwd(here, sizeof here) == nullptr) return 2;
  TheSettings.root = here;
  std::string keys;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    std::string option = argv[i];
    if (option == "--trace" || option == "--no-sharing" || option == "--stale-open-entries" ||
        option == "--no-creation-stamps") {
      TheSettings.trace = TheSettings.trace || option == "--trace";
      TheSettings.noSharing = TheSettings.noSharing || option == "--no-sharing";
      TheSettings.staleOpenEntries = TheSettings.staleOpenEntries || option == "--stale-open-entries";
      TheSettings.noCreationStamps = TheSettings.noCreationStamps || option == "--no-creation-stamps";
      continue;
    }
    if (i + 1 >= argc) Usage();
    const char* value = argv[++i];
    if (option == "--root") {
      TheSettings.root = value;
    } else if (option == "--cwd") {
      cwd = value;
    } else if (option == "--line") {
      TheSettings.commandLine = value;
      lineGiven = true;
    } else if (option == "--redirect" || option == "--redirect-new") {
      TheSettings.redirect = value;
      TheSettings.redirectEmptied = option == "--redirect-new";
    } else if (option == "--error") {
      TheSettings.errorFile = value;
    } else if (option == "--share") {
      if (std::strcmp(value, "none") != 0 && std::strcmp(value, "write") != 0) Usage();
      TheSettings.redirectShare = std::strcmp(value, "none") == 0 ? 0x40 : 0x20;
    } else if (option == "--screen") {
      TheSettings.screenFile = value;
    } else if (option == "--keys") {
      keys = value;
    } else if (option == "--break-at-delete") {
      TheSettings.breakAtDelete = std::atoi(value);
      if (std::strchr(value, ':') != nullptr && std::strcmp(std::strchr(value, ':'), ":break") == 0) {
        TheSettings.breakAtDeleteSignal = 4;
      }
    } else if (option == "--now") {
      int* n = TheSettings.now;
      if (std::sscanf(value, "%d-%d-%d-%d-%d-%d-%d", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6]) != 7) Usage();
      TheSettings.fixedNow = true;
    } else if (option == "--tick") {
      TheSettings.tick = std::atoi(value);
    } else if (option == "--deny-delete") {
      TheSettings.denyDelete = value;
      auto equals = TheSettings.denyDelete.find('=');
      if (equals != std::string::npos) {
        TheSettings.denyDeleteError = static_cast<ULONG>(std::atoi(value + equals + 1));
        TheSettings.denyDelete.resize(equals);
      }
    } else if (option == "--change-at-key") {
      std::string text = value;
      auto equals = text.find('=');
      if (equals == std::string::npos) Usage();
      TheSettings.changeAtKey = text.substr(0, equals);
      TheSettings.changeHow = text.substr(equals + 1);
    } else if (option == "--fail-find-first") {
      TheSettings.failFindFirst = static_cast<ULONG>(std::atoi(value));
    } else if (option == "--fail-standard-info") {
      TheSettings.failStandardInfo = static_cast<ULONG>(std::atoi(value));
    } else if (option == "--fail-find-next") {
      TheSettings.failFindNext = static_cast<ULONG>(std::atoi(value));
    } else if (option == "--attribute") {
      TheSettings.screenAttribute = static_cast<std::uint8_t>(std::strtoul(value, nullptr, 16));
    } else if (option == "--cursor") {
      if (std::sscanf(value, "%d,%d", &TheSettings.cursorRow, &TheSettings.cursorColumn) != 2) Usage();
    } else {
      Usage();
    }
  }
  if (i >= argc) Usage();
  char program[4096];
  if (realpath(argv[i++], program) == nullptr) Refuse("cannot read the program");
  if (!lineGiven) {
    for (; i < argc; ++i) {
      if (!TheSettings.commandLine.empty()) TheSettings.commandLine += ' ';
      TheSettings.commandLine += argv[i];
    }
  }
  while (TheSettings.root.size() > 1 && TheSettings.root.back() == '/') TheSettings.root.pop_back();
  std::string start = TheSettings.root + (cwd.empty() ? "" : "/" + cwd);
  if (chdir(start.c_str()) != 0) Refuse("the current directory cannot be entered");
  if (getcwd(here, sizeof here) == nullptr) Refuse("the current directory cannot be read");
  char root[4096];
  if (realpath(TheSettings.root.c_str(), root) == nullptr) Refuse("the root cannot be read");
  TheSettings.root = root;

  ScreenStart();
  ParseKeys(keys);
  OpenStandardFiles();
  ULONG entry = 0, stack = 0;
  LoadProgram(program, entry, stack);
  Start(entry, stack);
}
