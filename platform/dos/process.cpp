// The process: its entry, its parameters from the command tail of the
// program segment prefix, the clock, and its end.
#include "platform/dos/dos.h"
#include "platform/dos/services.h"
#include "platform/platform.h"

namespace {

// The command tail: at most 127 characters behind its length byte at
// offset 80h. COMMAND.COM and DOSBox cut a longer command line to 126
// characters without a word, and later shells mark one with a length of
// 127, so a tail of kCutTail or more may not be what the user typed.
constexpr int kTailCapacity = 127;
constexpr int kCutTail = 126;
char Tail[kTailCapacity];
int TailLength = 0;

void TakeTail() {
  const volatile char* prefix = reinterpret_cast<const volatile char*>(0x80);
  int length = static_cast<unsigned char>(prefix[0]);
  TailLength = length < kTailCapacity ? length : kTailCapacity;
  for (int i = 0; i < TailLength; ++i) Tail[i] = prefix[1 + i];
}

bool Separates(char c) { return static_cast<unsigned char>(c) <= 32; }

// Finds parameter index (from 1): the runs of characters above 32, no
// quoting. Gives false when there are fewer parameters.
bool FindParameter(int index, int& start, int& end) {
  int position = 0;
  for (int found = 0; position < TailLength;) {
    while (position < TailLength && Separates(Tail[position])) ++position;
    if (position == TailLength) break;
    start = position;
    while (position < TailLength && !Separates(Tail[position])) ++position;
    end = position;
    if (++found == index) return true;
  }
  return false;
}

void WriteLine(const char* text) {
  for (const char* c = text; *c != '\0'; ++c) ConsoleWrite(*c);
  ConsoleNewLine();
}

}  // namespace

ShortString PlatformTag() { return "|15[DOS 16bit]"; }
std::uint8_t SearchMask() { return 0x3F; }

int ArgCount() {
  int count = 0;
  int start = 0, end = 0;
  while (FindParameter(count + 1, start, end)) ++count;
  return count;
}

ShortString ArgText(int index) {
  int start = 0, end = 0;
  if (index < 1 || !FindParameter(index, start, end)) return {};
  return ShortString::FromBytes(Tail + start, end - start);
}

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

void Terminate(std::uint8_t code) {
  Registers r;
  r.ax = static_cast<std::uint16_t>(0x4C00 | code);
  CallDos(r);
  __builtin_unreachable();
}

void ExitProgram(std::uint8_t code) {
  FlushOutput();
  Terminate(code);
}

// Called by the start-up code (start.S) with .bss zeroed.
extern "C" [[noreturn]] void DosMain() {
  TakeTail();
  ConsoleStart();
  BreakStart();
  if (TailLength >= kCutTail) {
    SetForeground(12);
    WriteLine("agecut: the command line is too long and may have been cut; nothing was done.");
    SetForeground(7);
    ExitProgram(64);
  }
  RunProgram();
}
