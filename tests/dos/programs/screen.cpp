// SCREEN.COM FILE: writes the text screen as it stands (B800:0000, 80 x 25
// cells of character and attribute, 4,000 bytes), then the cursor's row and
// column (from 0), to FILE. Exit code 0, or 1 when FILE cannot be written.
#include <cstdint>

#include "platform/systems/realdos/services.h"

namespace {

constexpr int kCells = 80 * 25;
std::uint8_t Copy[2 * kCells + 2];
char Name[128];

[[noreturn]] void Exit(std::uint8_t code) {
  Registers r;
  r.ax = static_cast<std::uint16_t>(0x4C00 | code);
  CallDos(r);
  __builtin_unreachable();
}

}  // namespace

extern "C" [[noreturn]] void DosMain() {
  const volatile char* tail = reinterpret_cast<const volatile char*>(0x80);
  int length = static_cast<unsigned char>(tail[0]);
  int count = 0;
  for (int i = 1; i <= length && i < 128; ++i) {
    if (static_cast<unsigned char>(tail[i]) > 32) Name[count++] = tail[i];
  }
  Name[count] = '\0';
  if (count == 0) Exit(1);

  for (int i = 0; i < 2 * kCells; i += 2) {
    std::uint16_t cell = PeekWord(0xB800, static_cast<std::uint16_t>(i));
    Copy[i] = static_cast<std::uint8_t>(cell & 0xFF);
    Copy[i + 1] = static_cast<std::uint8_t>(cell >> 8);
  }
  Registers r;
  r.ax = 0x0300;
  CallVideo(r);
  Copy[2 * kCells] = static_cast<std::uint8_t>(r.dx >> 8);
  Copy[2 * kCells + 1] = static_cast<std::uint8_t>(r.dx & 0xFF);

  r = Registers{};
  r.ax = 0x3C00;
  r.dx = Near(Name);
  CallDos(r);
  if (r.carry) Exit(1);
  std::uint16_t handle = r.ax;
  r = Registers{};
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = sizeof Copy;
  r.dx = Near(Copy);
  CallDos(r);
  bool written = !r.carry && r.ax == sizeof Copy;
  r = Registers{};
  r.ax = 0x3E00;
  r.bx = handle;
  CallDos(r);
  Exit(written && !r.carry ? 0 : 1);
}
