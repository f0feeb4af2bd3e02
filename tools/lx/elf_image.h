// The ELF program elf2lx reads: its loadable segments as the objects of the
// LX executable, its sections and its symbols.
#pragma once

#include <cstdint>
#include <cstring>
#include <elf.h>
#include <string>
#include <vector>

inline constexpr std::uint32_t kPageSize = 4096;

// Flags above the ELF ones in a segment (platform/systems/realos2/lx.ld).
inline constexpr std::uint32_t kObject16 = 0x00100000;
inline constexpr std::uint32_t kAlias16 = 0x00200000;

// LX object flags.
inline constexpr std::uint32_t kReadable = 0x0001, kWritable = 0x0002, kExecutable = 0x0004;
inline constexpr std::uint32_t kNeedsAlias = 0x1000, kBig = 0x2000;

// Ends the conversion with why, exit code 1.
[[noreturn]] void Fail(const std::string& why);

struct Object {
  std::uint32_t base = 0, memorySize = 0, fileSize = 0, fileOffset = 0;
  bool is16 = false, alias = false;
  std::uint32_t flags = 0;      // LX flags
  std::uint32_t firstPage = 0;  // 1-based, into the object page table
  std::uint32_t pages = 0;
};

struct Elf {
  std::vector<unsigned char> bytes;
  const Elf32_Ehdr* header = nullptr;
  std::vector<Elf32_Shdr> sections;

  template <typename T>
  const T* At(std::uint32_t offset, std::uint32_t count = 1) const {
    if (offset > bytes.size() || count > (bytes.size() - offset) / sizeof(T)) Fail("the ELF file is cut short");
    return reinterpret_cast<const T*>(bytes.data() + offset);
  }
};

struct Symbols {
  const Elf32_Sym* table = nullptr;
  std::uint32_t count = 0;
  const char* names = nullptr;
  std::uint32_t namesSize = 0;

  std::string Name(const Elf32_Sym& s) const {
    if (s.st_name >= namesSize) Fail("a symbol name lies outside its table");
    return std::string(names + s.st_name, strnlen(names + s.st_name, namesSize - s.st_name));
  }
  const Elf32_Sym* Find(const std::string& name) const {
    for (std::uint32_t i = 0; i < count; ++i) {
      if (table[i].st_shndx != SHN_UNDEF && Name(table[i]) == name) return &table[i];
    }
    return nullptr;
  }
};

Elf ReadElf(const char* path);
// One object per loadable segment, in order, with its first page numbered.
std::vector<Object> ReadObjects(const Elf& elf);
// The index of the object holding address, or -1; where it ends one object
// and starts another (or lies one past an object's end), hint (an address
// the symbol's section gives) decides.
int ObjectOf(const std::vector<Object>& objects, std::uint32_t address, std::uint32_t hint);
Symbols ReadSymbols(const Elf& elf);
