// Standard output (platform/shared/standard_output.h): handle 1 through
// interrupt 21h, redirected unless it is the console device.
//
// The break key is acted on here: at a console write only where a line
// begins, and never at the start of the line that reports a deletion (that
// line is always written whole); and wherever CheckBreak is called.
#include "platform/exit_codes.h"
#include "platform/systems/realdos/dos.h"
#include "platform/systems/realdos/services.h"
#include "platform/platform.h"

namespace {

bool AtLineStart = true;
bool ReportOwed = false;

}  // namespace

bool WriteStandardOutput(const char* bytes, int count) {
  Registers r;
  r.ax = 0x4000;
  r.bx = 1;
  r.cx = static_cast<std::uint16_t>(count);
  r.dx = Near(bytes);
  CallDos(r);
  return !r.carry && r.ax == count;
}

bool WriteStandardError(const char* bytes, int count) {
  Registers r;
  r.ax = 0x4000;
  r.bx = 2;
  r.cx = static_cast<std::uint16_t>(count);
  r.dx = Near(bytes);
  CallDos(r);
  return !r.carry && r.ax == count;
}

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
  if (AtLineStart && !ReportOwed) CheckBreak();
  AtLineStart = StandardOutputPut(c) == '\n';
  if (AtLineStart) ReportOwed = false;
}

void ExpectReportLine() { ReportOwed = true; }

void CheckBreak() {
  if (BreakPressed()) EndByBreak();
}

void EndByBreak() {
  // The keys typed ahead are discarded, so that they do not reach the shell.
  ForgetBreak();
  WriteLastWords("^C\r\n");
  Terminate(kExitBreak);
}
