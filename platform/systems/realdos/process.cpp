// The process: its entry, its parameters from the command tail of the
// program segment prefix, and the clock. How a run ends:
// platform/shared/run_end.cpp.
#include "driver/driver.h"
#include "platform/personas/dos.h"
#include "platform/systems/realdos/dos.h"
#include "platform/systems/realdos/services.h"
#include "platform/platform.h"
#include "platform/shared/run_end.h"

namespace {

// The command tail: at most 127 characters behind its length byte at
// offset 80h. COMMAND.COM and DOSBox cut a longer command line to 126
// characters without a word, and later shells mark one with a length of
// 127, so a tail of kCutTail or more may not be what the user typed.
constexpr int kCutTail = 126;

// Hands the tail to the persona; gives its length as DOS gave it.
int TakeTail() {
  const volatile char* prefix = reinterpret_cast<const volatile char*>(0x80);
  int length = static_cast<unsigned char>(prefix[0]);
  char tail[kCommandTailCapacity];
  int kept = length < kCommandTailCapacity ? length : kCommandTailCapacity;
  for (int i = 0; i < kept; ++i) tail[i] = prefix[1 + i];
  TakeCommandTail(tail, kept);
  return length;
}

}  // namespace

void RefuseCommandLine(const char* why) { EndWithRefusal(why); }

DateReading ReadDate() {
  Registers r;
  r.ax = 0x2A00;
  CallDos(r);
  return DateReading{r.cx, static_cast<std::uint8_t>(r.dx >> 8), static_cast<std::uint8_t>(r.dx & 0xFF),
                     static_cast<std::uint8_t>(r.ax & 0xFF)};
}

ClockReading ReadClock() {
  Registers r;
  r.ax = 0x2C00;
  CallDos(r);
  return ClockReading{static_cast<std::uint8_t>(r.cx >> 8), static_cast<std::uint8_t>(r.cx & 0xFF),
                      static_cast<std::uint8_t>(r.dx >> 8), static_cast<std::uint8_t>(r.dx & 0xFF)};
}

// Called by the start-up code (start.S) with .bss zeroed.
extern "C" [[noreturn]] void DosMain() {
  int length = TakeTail();
  ConsoleStart();
  NoteOwnFiles();
  BreakStart();
  if (length >= kCutTail) {
    RefuseCommandLine("agecut-dos: the command line is too long and may have been cut");
  }
  RunProgram();
}
