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

// The BIOS data area, and the byte of it whose bit 7 the BIOS sets on
// Ctrl-Break.
inline constexpr std::uint16_t kBiosData = 0x40;
inline constexpr std::uint16_t kBiosBreakFlag = 0x71;

struct Registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
  bool carry = false;  // set by the service: AX holds an error number
};

// int 21h, int 10h and int 16h with the given registers; DS, ES and BP are
// kept whatever the service does to them (some video BIOSes lose BP).
void CallDos(Registers& registers);
void CallVideo(Registers& registers);
void CallKeyboard(Registers& registers);

// Ends the process with code (function 4Ch); nothing is flushed.
[[noreturn]] void Terminate(std::uint8_t code);

inline std::uint16_t Near(const void* pointer) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

// A byte or a word at segment:offset; the size follows T.
template <typename T>
inline T Peek(std::uint16_t segment, std::uint16_t offset) {
  T value;
  asm volatile("movw %w[segment], %%gs\n\tmov %%gs:(%k[offset]), %[value]"
               : [value] "=q"(value)
               : [segment] "r"(segment), [offset] "r"(static_cast<std::uint32_t>(offset))
               : "memory");
  return value;
}

template <typename T>
inline void Poke(std::uint16_t segment, std::uint16_t offset, T value) {
  asm volatile("movw %w[segment], %%gs\n\tmov %[value], %%gs:(%k[offset])"
               :
               : [segment] "r"(segment), [offset] "r"(static_cast<std::uint32_t>(offset)), [value] "q"(value)
               : "memory");
}

inline std::uint8_t PeekByte(std::uint16_t segment, std::uint16_t offset) {
  return Peek<std::uint8_t>(segment, offset);
}
inline std::uint16_t PeekWord(std::uint16_t segment, std::uint16_t offset) {
  return Peek<std::uint16_t>(segment, offset);
}
inline void PokeByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) { Poke(segment, offset, value); }
inline void PokeWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) { Poke(segment, offset, value); }

// Interrupts off and on around a change the keyboard interrupt must not
// see half done.
inline void DisableInterrupts() { asm volatile("cli" ::: "memory"); }
inline void EnableInterrupts() { asm volatile("sti" ::: "memory"); }
