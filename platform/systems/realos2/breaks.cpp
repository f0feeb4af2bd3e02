// The break key. Ctrl-C and Ctrl-Break reach the program as the signal
// exception (XCPT_SIGNAL) at the handler registered here, which takes it to
// the break gate (platform/shared/break_gate.h): a break that ends the run
// at once ends the process with kExitBreak, as the system ends a program on
// the break, writing nothing of its own; one the gate holds (deferred, or
// waiting for a deletion's report line) lets the program go on.
//
// The handler writes nothing: it may run while the program is inside a
// service of the console.
#include "platform/exit_codes.h"
#include "platform/shared/break_gate.h"
#include "platform/systems/realos2/os2.h"
#include "platform/systems/realos2/services.h"

namespace {

ULONG OnException(ExceptionReport* report, ExceptionRegistration*, void*, void*) {
  if (report->number != kXcptSignal) return kXcptContinueSearch;
  ULONG signal = report->parameterCount > 0 ? report->information[0] : 0;
  if (signal != kXcptSignalIntr && signal != kXcptSignalBreak) return kXcptContinueSearch;
  DosAcknowledgeSignalException(signal);
  if (BreakArrives()) Terminate(kExitBreak);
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

// The break arrives at the handler: nothing to look for.
bool BreakKeyPressed() { return false; }

// A deferred break: "^C" and a line end, then kExitBreak.
void EndByBreak() {
  WriteLastWords("^C\r\n");
  Terminate(kExitBreak);
}

// As the system ends a program on the break: nothing written.
void EndByInterruption() { Terminate(kExitBreak); }
