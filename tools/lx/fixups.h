// The relocations of the ELF program as the fixups of the LX executable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "elf_image.h"

// LX fixup source types and target flags.
inline constexpr std::uint8_t kSourcePointer1616 = 0x03, kSourceOffset32 = 0x07, kSourceSelfRelative32 = 0x08;
inline constexpr std::uint8_t kSourceToAlias = 0x10;
inline constexpr std::uint8_t kTargetInternal = 0x00, kTargetImportOrdinal = 0x01;
inline constexpr std::uint8_t kTarget32BitOffset = 0x10, kTarget16BitObject = 0x40, kTarget8BitOrdinal = 0x80;

struct Fixup {
  std::uint32_t object = 0;  // index of the source object
  std::uint32_t offset = 0;  // of the field within its object
  std::uint8_t source = 0;
  bool import = false;
  std::uint32_t target = 0;  // internal: 1-based object; import: 1-based module
  std::uint32_t value = 0;   // internal: offset in the object; import: ordinal
};

struct FixupSet {
  std::vector<std::string> modules;  // imported, in the order first referenced
  std::vector<Fixup> fixups;
};

// Every relocation of the loaded sections, converted; fails on one that
// cannot be (see elf2lx.cpp).
FixupSet CollectFixups(const Elf& elf, const std::vector<Object>& objects, const Symbols& symbols);
