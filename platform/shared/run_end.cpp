// How a run on a real text-mode system ends (run_end.h).
#include "platform/shared/run_end.h"

#include "platform/exit_codes.h"
#include "platform/platform.h"
#include "platform/shared/standard_output.h"

void EndWithRefusal(const char* why) {
  SetForeground(12);
  for (const char* c = why; *c != '\0'; ++c) ConsoleWrite(*c);
  ConsoleNewLine();
  SetForeground(7);
  ExitProgram(kExitCommandLineRefused);
}

void ExitProgram(std::uint8_t code) {
  FlushOutput();
  Terminate(code);
}
