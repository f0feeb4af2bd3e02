// The process: its entry, its parameters from the command line in the
// process information block, the clock, and Terminate. How a run ends:
// platform/shared/run_end.cpp.
#include "driver/driver.h"
#include "platform/personas/os2.h"
#include "platform/platform.h"
#include "platform/shared/run_end.h"
#include "platform/systems/realos2/os2.h"
#include "platform/systems/realos2/services.h"

namespace {

// The arguments: behind the program's name and its NUL.
const char* Arguments() {
  ThreadInfoBlock* thread = nullptr;
  ProcessInfoBlock* process = nullptr;
  if (DosGetInfoBlocks(&thread, &process) != 0 || process == nullptr || process->commandLine == nullptr) return "";
  const char* line = process->commandLine;
  while (*line != '\0') ++line;
  return line + 1;
}

DateTime Now() {
  DateTime now{};
  DosGetDateTime(&now);
  return now;
}

}  // namespace

void RefuseCommandLine(const char* why) { EndWithRefusal(why); }

DateReading ReadDate() {
  DateTime now = Now();
  return DateReading{now.year, now.month, now.day, now.weekday};
}

ClockReading ReadClock() {
  DateTime now = Now();
  return ClockReading{now.hours, now.minutes, now.seconds, now.hundredths};
}

void Terminate(std::uint8_t code) { DosExit(kExitProcess, code); }

// Called by the start-up code (start.S). The registration record of the
// break's handler lives here, on the stack, for the whole run.
extern "C" [[noreturn]] void Os2Main() {
  ExceptionRegistration record{};
  NoteOwnFiles();
  ConsoleStart();
  BreakStart(record);
  TakeCommandLine(Arguments());
  RunProgram();
}
