// Register-level calls of the DOS and BIOS services, and reads and writes of
// memory outside the program's own segment (the BIOS data area, the text
// screen).
//
// The program is one tiny-model segment: CS = DS = ES = SS, and every
// pointer is an offset into it whose upper 16 bits are zero. Near() gives
// the 16-bit offset a service expects in DX, SI or DI. GS is the one
// segment register the compiler never uses, so the far accesses load it
// each time and leave the others alone.
#pragma once

#include <cstdint>

struct Registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
  bool carry = false;  // set by the service: AX holds an error number
};

// int 21h, int 10h and int 16h with the given registers; DS, ES and BP are
// kept whatever the service does to them (some video BIOSes lose BP).
void CallDos(Registers& registers);
void CallVideo(Registers& registers);
void CallKeyboard(Registers& registers);

inline std::uint16_t Near(const void* pointer) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

inline std::uint8_t PeekByte(std::uint16_t segment, std::uint16_t offset) {
  std::uint8_t value;
  asm volatile("movw %w[segment], %%gs\n\tmovb %%gs:(%k[offset]), %[value]"
               : [value] "=q"(value)
               : [segment] "r"(segment), [offset] "r"(static_cast<std::uint32_t>(offset))
               : "memory");
  return value;
}

inline std::uint16_t PeekWord(std::uint16_t segment, std::uint16_t offset) {
  std::uint16_t value;
  asm volatile("movw %w[segment], %%gs\n\tmovw %%gs:(%k[offset]), %[value]"
               : [value] "=r"(value)
               : [segment] "r"(segment), [offset] "r"(static_cast<std::uint32_t>(offset))
               : "memory");
  return value;
}

inline void PokeByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  asm volatile("movw %w[segment], %%gs\n\tmovb %[value], %%gs:(%k[offset])"
               :
               : [segment] "r"(segment), [offset] "r"(static_cast<std::uint32_t>(offset)), [value] "q"(value)
               : "memory");
}

inline void PokeWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
  asm volatile("movw %w[segment], %%gs\n\tmovw %[value], %%gs:(%k[offset])"
               :
               : [segment] "r"(segment), [offset] "r"(static_cast<std::uint32_t>(offset)), [value] "r"(value)
               : "memory");
}

// Interrupts off and on around a change the keyboard interrupt must not
// see half done.
inline void DisableInterrupts() { asm volatile("cli" ::: "memory"); }
inline void EnableInterrupts() { asm volatile("sti" ::: "memory"); }
