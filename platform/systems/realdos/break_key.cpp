// The break key: Ctrl-C and Ctrl-Break, looked for, never acted on here.
//
// A program that reads the BIOS keyboard and writes to the screen makes no
// DOS call that looks for Ctrl-C, and an emulator may never raise
// interrupt 23h at all, so the program looks for the break key itself: in
// the keyboard buffer (Ctrl-C is 03h, Ctrl-Break 0000h), in the BIOS break
// flag (bit 7 of 0040:0071, set on Ctrl-Break), and in the mark its own
// interrupt 23h handler leaves. The break gate (platform/shared/break_gate.h)
// asks for it at its safe points.
#include "platform/shared/break_gate.h"
#include "platform/systems/realdos/dos.h"
#include "platform/systems/realdos/services.h"

extern "C" {
// break_handler.S
void BreakHandler();
extern volatile std::uint8_t BreakSignalled;
}

namespace {

constexpr std::uint16_t kBufferHead = 0x1A, kBufferTail = 0x1C;
constexpr std::uint16_t kBufferStart = 0x80, kBufferEnd = 0x82;

bool BreakKeyWaiting() {
  std::uint16_t start = PeekWord(kBiosData, kBufferStart);
  std::uint16_t end = PeekWord(kBiosData, kBufferEnd);
  // The limits of the buffer are kept by AT and later BIOSes; before them
  // the buffer was always 001Eh to 003Eh.
  if (start < 0x1E || end <= start || end > 0xFE || ((end - start) & 1) != 0) {
    start = 0x1E;
    end = 0x3E;
  }
  std::uint16_t position = PeekWord(kBiosData, kBufferHead);
  std::uint16_t tail = PeekWord(kBiosData, kBufferTail);
  for (int seen = 0; position != tail && seen < 128; ++seen) {
    if (position < start || position >= end) return false;
    if (IsBreakKey(PeekWord(kBiosData, position))) return true;
    position = static_cast<std::uint16_t>(position + 2);
    if (position >= end) position = start;
  }
  return false;
}

}  // namespace

void BreakStart() {
  // The BIOS never clears its flag: one left from before this run is not
  // this run's break.
  DisableInterrupts();
  PokeByte(kBiosData, kBiosBreakFlag, PeekByte(kBiosData, kBiosBreakFlag) & 0x7F);
  EnableInterrupts();
  Registers r;
  r.ax = 0x2523;
  r.dx = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(&BreakHandler));
  CallDos(r);
}

bool BreakKeyPressed() {
  return BreakSignalled != 0 || (PeekByte(kBiosData, kBiosBreakFlag) & 0x80) != 0 || BreakKeyWaiting();
}

void MarkBreak() { BreakSignalled = 1; }

void ForgetBreak() {
  DisableInterrupts();
  PokeWord(kBiosData, kBufferHead, PeekWord(kBiosData, kBufferTail));
  PokeByte(kBiosData, kBiosBreakFlag, PeekByte(kBiosData, kBiosBreakFlag) & 0x7F);
  EnableInterrupts();
}
