// Ctrl-C and Ctrl-Break: the console control handler runs on a thread of
// its own and only notes the break; the run ends where the break contract
// of platform.h lets it ("^C", a line end, exit code 255), never between a
// deletion and the end of its report line. Closing the console window or
// logging off is no break: the handler leaves those to the system.
#include "platform/systems/win32/win32.h"

namespace {

volatile LONG Noted = 0;
bool Held = false;
HANDLE Event = nullptr;

BOOL WINAPI OnControl(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
  InterlockedExchange(&Noted, 1);
  if (Event != nullptr) SetEvent(Event);
  return TRUE;
}

void EndIfNoted() {
  if (InterlockedCompareExchange(&Noted, 0, 0) == 0) return;
  WriteBreakWords();
  RestoreConsole();
  ExitProcess(kExitBreak);
}

}  // namespace

void InstallBreakHandler() {
  Event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnControl, TRUE);
}

void CheckBreak() {
  Held = false;
  EndIfNoted();
}

void CheckBreakBeforeOutput() {
  if (!Held) EndIfNoted();
}

void HoldBreakUntilLineEnd() { Held = true; }
void LineEnded() { Held = false; }

HANDLE BreakEvent() { return Event; }
