/*
 * Runs a DOS or BIOS interrupt on a Registers block, which carries arguments in and results out.
 */
#include "platform/systems/realdos/services.h"

namespace {

template <std::uint8_t Vector>
void Call(Registers& r) {
  bool carry;
  // The pops leave the flags alone, so carry is still the service's.
  asm volatile(
      "pushl %%ebp\n\t"
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "int %[vector]\n\t"
      "popw %%es\n\t"
      "popw %%ds\n\t"
      "popl %%ebp"
      : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di), "=@ccc"(carry)
      : [vector] "i"(Vector)
      : "memory");
  r.carry = carry;
}

}  // namespace

void CallDos(Registers& registers) { Call<0x21>(registers); }
void CallVideo(Registers& registers) { Call<0x10>(registers); }
void CallKeyboard(Registers& registers) { Call<0x16>(registers); }

void Terminate(std::uint8_t code) {
  Registers r;
  // AL carries the exit code: 3 gives AX = 4C03h.
  r.ax = static_cast<std::uint16_t>(0x4C00 | code);
  CallDos(r);
  __builtin_unreachable();
}
