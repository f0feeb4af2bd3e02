// KEYS.COM TOKEN ...: puts keys into the BIOS keyboard buffer (interrupt
// 16h, function 05h) for the program run after it.
//
// A token is a key word of four hexadecimal digits as interrupt 16h gives
// it, scan code then character (1579 y, 3B00 F1, 2E03 Ctrl-C, 0000 the word
// Ctrl-Break leaves), or FLAG (sets the BIOS break flag, as Ctrl-Break
// does), or INT23 (raises interrupt 23h, as DOS does on a break it notices).
// The tokens before a trigger act at once. A trigger defers the rest and
// leaves KEYS resident: @41:N acts right after the N-th deletion (interrupt
// 21h, function 41h) returns, @16:N right before the N-th key read
// (interrupt 16h, function 00h or 10h) reaches the BIOS.
// Exit code 0; 1 for a token it does not know, 2 when the buffer is full.
#include <cstdint>

#include "platform/systems/realdos/services.h"

extern "C" {
// keys_resident.S
[[noreturn]] void GoResident();
extern std::uint8_t Armed;
extern std::uint16_t Countdown, DeferredCount;
extern std::uint16_t Deferred[16 * 2];
}

namespace {

enum Kind : std::uint16_t { kKey = 0, kFlag = 1, kInterrupt23 = 2 };

char Token[16];
int TokenLength = 0;

[[noreturn]] void Exit(std::uint8_t code) {
  Registers r;
  r.ax = static_cast<std::uint16_t>(0x4C00 | code);
  CallDos(r);
  __builtin_unreachable();
}

bool TokenIs(const char* text) {
  int i = 0;
  for (; text[i] != '\0'; ++i) {
    if (i >= TokenLength || Token[i] != text[i]) return false;
  }
  return i == TokenLength;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The number of the token from position start, in base; -1 if none.
long Number(int start, int base) {
  if (start >= TokenLength) return -1;
  long value = 0;
  for (int i = start; i < TokenLength; ++i) {
    int digit = HexDigit(Token[i]);
    if (digit < 0 || digit >= base) return -1;
    value = value * base + digit;
  }
  return value;
}

void Act(Kind kind, std::uint16_t word) {
  if (kind == kFlag) {
    PokeByte(kBiosData, kBiosBreakFlag, static_cast<std::uint8_t>(PeekByte(kBiosData, kBiosBreakFlag) | 0x80));
  } else if (kind == kKey) {
    Registers r;
    r.ax = 0x0500;
    r.cx = word;
    CallKeyboard(r);
    if ((r.ax & 0xFF) != 0) Exit(2);
  }
}

}  // namespace

extern "C" [[noreturn]] void DosMain() {
  const volatile char* tail = reinterpret_cast<const volatile char*>(0x80);
  int length = static_cast<unsigned char>(tail[0]);
  bool deferring = false;
  for (int i = 1; i <= length + 1 && i < 128; ++i) {
    char c = i <= length ? tail[i] : ' ';
    if (static_cast<unsigned char>(c) > 32) {
      if (TokenLength < static_cast<int>(sizeof Token)) Token[TokenLength++] = c;
      continue;
    }
    if (TokenLength == 0) continue;
    Kind kind = kKey;
    long word = 0;
    if (TokenIs("FLAG")) {
      kind = kFlag;
    } else if (TokenIs("INT23")) {
      kind = kInterrupt23;
    } else if (TokenLength > 4 && Token[0] == '@' && Token[3] == ':' && !deferring) {
      long count = Number(4, 10);
      bool on21 = Token[1] == '4' && Token[2] == '1';
      bool on16 = Token[1] == '1' && Token[2] == '6';
      if (count < 1 || count > 65535 || !(on21 || on16)) Exit(1);
      Countdown = static_cast<std::uint16_t>(count);
      Armed = on21 ? 0x21 : 0x16;
      deferring = true;
      TokenLength = 0;
      continue;
    } else {
      word = TokenLength == 4 ? Number(0, 16) : -1;
      if (word < 0) Exit(1);
    }
    TokenLength = 0;
    if (!deferring) {
      Act(kind, static_cast<std::uint16_t>(word));
    } else if (DeferredCount < 16) {
      Deferred[2 * DeferredCount] = kind;
      Deferred[2 * DeferredCount + 1] = static_cast<std::uint16_t>(word);
      ++DeferredCount;
    }
  }
  if (deferring) GoResident();
  Exit(0);
}
