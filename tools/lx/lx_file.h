// The LX executable written from the objects and fixups.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "elf_image.h"
#include "fixups.h"

struct Start {
  int entryObject;  // index into the objects
  std::uint32_t entryOffset;
  int stackObject;
  std::uint32_t stackOffset;
};

// The whole file: MZ stub, LX header, the loader and fixup sections, the
// pages, the non-resident names. moduleName is the resident name.
std::vector<unsigned char> LxFile(const Elf& elf, const std::vector<Object>& objects, const FixupSet& fixups,
                                  const Start& start, const std::string& moduleName);
