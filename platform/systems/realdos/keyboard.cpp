// The BIOS keyboard.
//
// A key is read with interrupt 16h, function 00h: no echo, and an extended
// key (AL = 0) gives 0 and, at the next call, its scan code. A break typed
// ahead or read as the key ends the run through the console.
#include "platform/systems/realdos/dos.h"
#include "platform/systems/realdos/services.h"
#include "platform/platform.h"

namespace {

char QueuedScanCode = 0;
bool ScanCodeQueued = false;

}  // namespace

char WaitKey() {
  CheckBreak();
  ShowLineBeingAnswered();
  FlushOutput();
  if (ScanCodeQueued) {
    ScanCodeQueued = false;
    return QueuedScanCode;
  }
  Registers r;
  r.ax = 0x0000;
  CallKeyboard(r);
  if (IsBreakKey(r.ax)) EndByBreak();
  auto key = static_cast<char>(r.ax & 0xFF);
  if (key == 0) {
    QueuedScanCode = static_cast<char>(r.ax >> 8);
    ScanCodeQueued = true;
  }
  return key;
}
