// Ctrl-C and Ctrl-Break: the console control handler runs on a thread of
// its own and only takes the break to the break gate
// (platform/shared/break_gate.h), which notes it and ends the run at a safe
// point ("^C", a line end, exit code 255), never between a deletion and the
// end of its report line. Closing the console window or logging off is no
// break: the handler leaves those to the system.
//
// The handler writes nothing: the program's own thread may be inside a
// console write. It signals an event, so that a wait for a key wakes and
// reaches the gate.
#include "platform/exit_codes.h"
#include "platform/shared/break_gate.h"
#include "platform/systems/win32/win32.h"

namespace {

HANDLE Event = nullptr;

BOOL WINAPI OnControl(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
  // A break that ends the run at once ends it as an interrupted program.
  if (BreakArrives()) EndByInterruption();
  if (Event != nullptr) SetEvent(Event);
  return TRUE;
}

}  // namespace

void InstallBreakHandler() {
  Event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnControl, TRUE);
}

HANDLE BreakEvent() { return Event; }

// The break arrives at the handler: nothing to look for.
bool BreakKeyPressed() { return false; }

// A deferred break: "^C" and a line end past everything held, then 255.
void EndByBreak() {
  WriteBreakWords();
  RestoreConsole();
  ExitProcess(kExitBreak);
}

// An interrupted program: the console as it was, nothing written, 255.
void EndByInterruption() {
  RestoreConsole();
  ExitProcess(kExitBreak);
}
