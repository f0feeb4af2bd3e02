// How a run on a real text-mode system ends (real DOS, OS/2): ExitProgram
// (platform.h) writes what standard output holds back, then ends the
// process; RefuseCommandLine (persona.h) writes its reason in light red on
// the console, as every message of the program goes, and exits with 64.
#include "platform/personas/persona.h"
#include "platform/platform.h"
#include "platform/shared/standard_output.h"

void RefuseCommandLine(const char* why) {
  SetForeground(12);
  for (const char* c = why; *c != '\0'; ++c) ConsoleWrite(*c);
  ConsoleNewLine();
  SetForeground(7);
  ExitProgram(64);
}

void ExitProgram(std::uint8_t code) {
  FlushOutput();
  Terminate(code);
}
