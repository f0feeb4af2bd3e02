// The process entry: the parameters handed to the persona as an argument
// vector, then the run. The stub has no break key of its own: the break
// ends the process as the C++ runtime lets it.
#include <cstdio>
#include <cstdlib>

#include "platform/exit_codes.h"
#include "platform/personas/persona.h"
#include "platform/platform.h"
#include "platform/program.h"

void RefuseCommandLine(const char* why) {
  for (const char* c = why; *c != '\0'; ++c) ConsoleWrite(*c);
  ConsoleNewLine();
  ExitProgram(kExitCommandLineRefused);
}

void ExitProgram(std::uint8_t code) {
  if (std::fflush(stdout) != 0) code = kExitOutputFailed;
  std::exit(code);
}

int main(int argc, char** argv) {
  TakeArgumentVector(argc - 1, argv + 1);
  RunProgram();
}
