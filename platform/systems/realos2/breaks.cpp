// The break key. Ctrl-C and Ctrl-Break reach the program as the signal
// exception (XCPT_SIGNAL) at the handler registered here, which takes it
// and ends the process with kExitBreak at once, as the system ends a
// program on the break, writing nothing of its own: except from a deletion
// to the end of its report line, when the break waits for that line end
// (or the next key read, search step or deletion), so that no file is gone
// without its line.
//
// The handler writes nothing: it may run while the program is inside a
// service of the console.
#include "platform/exit_codes.h"
#include "platform/systems/realos2/os2.h"
#include "platform/systems/realos2/services.h"

namespace {

volatile bool Held = false;
volatile bool Pending = false;

ULONG OnException(ExceptionReport* report, ExceptionRegistration*, void*, void*) {
  if (report->number != kXcptSignal) return kXcptContinueSearch;
  ULONG signal = report->parameterCount > 0 ? report->information[0] : 0;
  if (signal != kXcptSignalIntr && signal != kXcptSignalBreak) return kXcptContinueSearch;
  DosAcknowledgeSignalException(signal);
  if (!Held) Terminate(kExitBreak);
  Pending = true;
  return kXcptContinueExecution;
}

}  // namespace

void BreakStart(ExceptionRegistration& record) {
  record.previous = nullptr;
  record.handler = OnException;
  DosSetExceptionHandler(&record);
  ULONG times = 0;
  DosSetSignalExceptionFocus(kSigFocusOn, &times);
}

void HoldBreak() { Held = true; }

void ReleaseBreak() {
  Held = false;
  if (Pending) Terminate(kExitBreak);
}
