// The BIOS keyboard.
//
// A key is read with interrupt 16h, function 00h: no echo, and an extended
// key (AL = 0) gives 0 and, at the next call, its scan code. A break typed
// ahead or read as the key is taken to the break gate.
#include "platform/systems/realdos/dos.h"
#include "platform/systems/realdos/services.h"
#include "platform/platform.h"
#include "platform/shared/break_gate.h"
#include "platform/shared/extended_key.h"

char WaitKey() {
  BreakAtKeyRead();
  ShowLineBeingAnswered();
  FlushOutput();
  if (char waiting = 0; TakeWaitingScanCode(waiting)) return waiting;
  Registers r;
  r.ax = 0x0000;
  CallKeyboard(r);
  if (IsBreakKey(r.ax)) {
    MarkBreak();
    BreakAtKeyRead();
  }
  auto key = static_cast<char>(r.ax & 0xFF);
  return key != 0 ? key : AnnounceExtendedKey(static_cast<char>(r.ax >> 8));
}
