/*
 * Loads a 32-bit i386 ELF program into memory and derives from it the objects and the symbol table
 * a conversion works on. ReadElf has to run first, because ReadObjects and ReadSymbols read from
 * the Elf it returns. The header and the symbol table are pointers into that Elf's bytes, so it
 * must outlive them unchanged. A check that fails ends the process through Fail.
 */
#include "elf_image.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "elf2lx: %s\n", why.c_str());
  std::exit(1);
}

Elf ReadElf(const char* path) {
  Elf elf;
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(std::string("cannot read ") + path);
  elf.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  elf.header = elf.At<Elf32_Ehdr>(0);
  const Elf32_Ehdr& h = *elf.header;
  if (std::memcmp(h.e_ident, ELFMAG, SELFMAG) != 0 || h.e_ident[EI_CLASS] != ELFCLASS32 ||
      h.e_ident[EI_DATA] != ELFDATA2LSB || h.e_machine != EM_386 || h.e_type != ET_EXEC) {
    Fail("the input is not a 32-bit i386 ELF program");
  }
  // The table is indexed by sizeof(Elf32_Shdr), so entries of another size would be read at wrong
  // offsets.
  if (h.e_shentsize != sizeof(Elf32_Shdr)) Fail("unexpected section header size");
  const auto* sections = elf.At<Elf32_Shdr>(h.e_shoff, h.e_shnum);
  elf.sections.assign(sections, sections + h.e_shnum);
  return elf;
}

std::vector<Object> ReadObjects(const Elf& elf) {
  std::vector<Object> objects;
  const auto* segments = elf.At<Elf32_Phdr>(elf.header->e_phoff, elf.header->e_phnum);
  for (int i = 0; i < elf.header->e_phnum; ++i) {
    const Elf32_Phdr& p = segments[i];
    if (p.p_type != PT_LOAD) continue;
    Object o;
    o.base = p.p_vaddr;
    o.memorySize = p.p_memsz;
    o.fileSize = p.p_filesz;
    o.fileOffset = p.p_offset;
    o.is16 = (p.p_flags & kObject16) != 0;
    o.alias = (p.p_flags & kAlias16) != 0;
    if (o.base % 0x10000 != 0) Fail("an object does not start on a 64 KiB boundary");
    if (o.is16 && o.memorySize > 0x10000) Fail("a 16-bit object passes 64 KiB");
    o.flags = ((p.p_flags & PF_R) ? kReadable : 0) | ((p.p_flags & PF_W) ? kWritable : 0) |
              ((p.p_flags & PF_X) ? kExecutable : 0) | (o.alias ? kNeedsAlias : 0) | (o.is16 ? 0 : kBig);
    // Only file data gets pages: 4097 bytes take 2, a segment without file data none.
    o.pages = (o.fileSize + kPageSize - 1) / kPageSize;
    // The result is dropped: the call is for At's range check, which lets later code read these
    // bytes directly.
    elf.At<unsigned char>(o.fileOffset, o.fileSize);
    // This also refuses segments that are not in ascending address order.
    if (!objects.empty() && o.base < objects.back().base + objects.back().memorySize) Fail("objects overlap");
    objects.push_back(o);
  }
  if (objects.empty()) Fail("no loadable segment");
  std::uint32_t page = 1;
  for (Object& o : objects) {
    o.firstPage = page;
    page += o.pages;
  }
  return objects;
}

int ObjectOf(const std::vector<Object>& objects, std::uint32_t address, std::uint32_t hint) {
  int found = -1;
  for (int i = 0; i < static_cast<int>(objects.size()); ++i) {
    const Object& o = objects[i];
    if (address >= o.base && address - o.base <= o.memorySize) {
      bool hinted = hint >= o.base && hint - o.base <= o.memorySize;
      // With objects at 0x10000 (size 0x10000) and 0x20000, address 0x20000 fits both: hint
      // 0x1FFFF keeps the first, hint 0x20000 fits both too and the later one wins.
      if (found < 0 || hinted) found = i;
    }
  }
  return found;
}

Symbols ReadSymbols(const Elf& elf) {
  for (const Elf32_Shdr& s : elf.sections) {
    if (s.sh_type != SHT_SYMTAB) continue;
    Symbols symbols;
    symbols.count = s.sh_size / sizeof(Elf32_Sym);
    symbols.table = elf.At<Elf32_Sym>(s.sh_offset, symbols.count);
    if (s.sh_link >= elf.sections.size()) Fail("the symbol table names no string table");
    const Elf32_Shdr& strings = elf.sections[s.sh_link];
    symbols.names = elf.At<char>(strings.sh_offset, strings.sh_size);
    symbols.namesSize = strings.sh_size;
    return symbols;
  }
  Fail("the program has no symbol table (link it without -s)");
}

