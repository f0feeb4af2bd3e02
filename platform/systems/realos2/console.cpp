// Standard output (platform/shared/standard_output.h): handle 1 through
// DosWrite, redirected unless DosQueryHType says it is the console; and
// standard error, handle 2, for the refusals of a command line.
// Each write, and each line end, is a safe point of the break gate.
#include "platform/platform.h"
#include "platform/shared/break_gate.h"
#include "platform/systems/realos2/os2.h"
#include "platform/systems/realos2/services.h"

bool WriteStandardOutput(const char* bytes, int count) {
  ULONG written = 0;
  return DosWrite(1, bytes, static_cast<ULONG>(count), &written) == 0 && written == static_cast<ULONG>(count);
}

bool WriteStandardError(const char* bytes, int count) {
  ULONG written = 0;
  return DosWrite(2, bytes, static_cast<ULONG>(count), &written) == 0 && written == static_cast<ULONG>(count);
}

void ConsoleStart() {
  ScreenStart();
  ULONG type = 0, flags = 0;
  // The console: a character device (type 1) that is the standard output
  // device (bit 1 of its attribute). Anything else, or no answer, is
  // redirected.
  StandardOutputStart(DosQueryHType(1, &type, &flags) != 0 || (type & 0xFF) != 1 || (flags & 0x02) == 0);
}

void ConsoleWrite(char c) {
  BreakAtWrite();
  if (StandardOutputPut(c) == '\n') BreakAtLineEnd();
}

void ConsoleWriteText(const char* text, int count) {
  for (int i = 0; i < count; ++i) ConsoleWrite(text[i]);
}
