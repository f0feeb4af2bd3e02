// Keys through KbdCharIn of KBDCALLS, waiting, no echo. An extended key
// (a function or cursor key: character 0, or E0h with the extended-code
// flag) gives 0 and, at the next call, its scan code.
#include "platform/platform.h"
#include "platform/shared/break_gate.h"
#include "platform/shared/extended_key.h"
#include "platform/systems/realos2/os2.h"
#include "platform/systems/realos2/services.h"

asm(".section .far16, \"aw\"\n"
    ".globl KbdCharInEntry\n"
    "KbdCharInEntry: .long KBDCALLS.4\n"
    ".previous");

namespace {

struct [[gnu::packed]] KeyInfo {
  std::uint8_t character, scan, status, shift;
  std::uint16_t state;
  std::uint32_t time;
};
static_assert(sizeof(KeyInfo) == 10);
constexpr std::uint8_t kExtendedCode = 0x02;

IN_DATA16 KeyInfo Key;

}  // namespace

char WaitKey() {
  BreakAtKeyRead();
  ShowLineBeingAnswered();
  FlushOutput();
  if (char waiting = 0; TakeWaitingScanCode(waiting)) return waiting;
  Far16Words key = Far16(&Key);
  const std::uint16_t words[] = {key.selector, key.offset, 0, 0};
  if (Call16(KbdCharInEntry, words, 4) != 0) FailRun("agecut: the keyboard cannot be read");
  bool extended = Key.character == 0 || (Key.character == 0xE0 && (Key.status & kExtendedCode) != 0);
  if (!extended) return static_cast<char>(Key.character);
  return AnnounceExtendedKey(static_cast<char>(Key.scan));
}
