// How a run on a real text-mode system ends (run_end.h).
#include "platform/shared/run_end.h"

#include "platform/exit_codes.h"
#include "platform/platform.h"
#include "platform/shared/standard_output.h"

namespace {

// Writes text to standard error in pieces the systems take; a failed write
// changes nothing, for the run ends anyway.
void ToStandardError(const char* text) {
  int length = 0;
  while (text[length] != '\0') ++length;
  for (int at = 0; at < length; at += 128) {
    int piece = length - at < 128 ? length - at : 128;
    if (!WriteStandardError(text + at, piece)) return;
  }
}

}  // namespace

void EndWithRefusal(const char* why) {
  FlushOutput();
  ToStandardError(why);
  ToStandardError("; nothing was done\r\n");
  Terminate(kExitCommandLineRefused);
}

void ExitProgram(std::uint8_t code) {
  FlushOutput();
  Terminate(code);
}
