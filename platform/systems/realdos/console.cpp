// Standard output (platform/shared/standard_output.h): handle 1 through
// interrupt 21h, redirected unless it is the console device. Each write,
// and each line end, is a safe point of the break gate
// (platform/shared/break_gate.h); how a break ends the run is here too.
#include "platform/exit_codes.h"
#include "platform/shared/break_gate.h"
#include "platform/systems/realdos/dos.h"
#include "platform/systems/realdos/services.h"
#include "platform/platform.h"

namespace {

// Writes to a handle (function 40h): true when all of it was written.
bool WriteHandle(std::uint16_t handle, const char* bytes, int count) {
  Registers r;
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = static_cast<std::uint16_t>(count);
  r.dx = Near(bytes);
  CallDos(r);
  return !r.carry && r.ax == count;
}

}  // namespace

bool WriteStandardOutput(const char* bytes, int count) { return WriteHandle(1, bytes, count); }

bool WriteStandardError(const char* bytes, int count) { return WriteHandle(2, bytes, count); }

void ConsoleStart() {
  ScreenStart();
  Registers r;
  r.ax = 0x4400;
  r.bx = 1;
  CallDos(r);
  // The console output device: a character device (bit 7) that is the
  // standard output (bit 1). Anything else, or no answer, is redirected.
  StandardOutputStart(r.carry || (r.dx & 0x82) != 0x82);
}

void ConsoleWrite(char c) {
  BreakAtWrite();
  if (StandardOutputPut(c) == '\n') BreakAtLineEnd();
}

void ConsoleWriteText(const char* text, int count) {
  for (int i = 0; i < count; ++i) ConsoleWrite(text[i]);
}

// "^C" and a line end, on standard output and on the screen; exit code 255.
void EndByBreak() {
  // The keys typed ahead are discarded, so that they do not reach the shell.
  ForgetBreak();
  WriteLastWords("^C\r\n");
  Terminate(kExitBreak);
}

// DOS ends a program interrupted by the break as the deferred break does:
// "^C", a line end, and the program ended.
void EndByInterruption() { EndByBreak(); }
