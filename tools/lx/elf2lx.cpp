// elf2lx: writes an OS/2 LX executable from a 32-bit ELF program linked at
// fixed addresses with its relocations kept (ld -q).
//
//   elf2lx INPUT.elf OUTPUT.EXE MODULENAME
//
// Each loadable segment becomes one object at the address it was linked
// for. Flags above the ELF ones in a segment say what the object is (see
// platform/systems/realos2/lx.ld): kObject16 a 16-bit object, kAlias16 one
// that needs a 16:16 alias. The relocations become fixups:
//   - R_386_32 to the image: a 32-bit offset fixup to its object;
//   - R_386_32 inside [__far16_start, __far16_end): a 16:16 pointer fixup,
//     to the alias where the target object is a 32-bit one;
//   - R_386_PC32 to the image: none (the bases are fixed);
//   - a reference to an undefined symbol MODULE.ordinal: an import by
//     ordinal (self-relative for a call, 32-bit offset or 16:16 pointer in a
//     slot). Any other undefined symbol, or any other relocation, is an
//     error: it is a library call that slipped in, or code this converter
//     cannot place.
// The entry point is the ELF's; the stack is the object that holds
// __stack_top, with ESP at that symbol.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "elf_image.h"
#include "fixups.h"
#include "lx_file.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: elf2lx INPUT.elf OUTPUT.EXE MODULENAME\n");
    return 2;
  }
  Elf elf = ReadElf(argv[1]);
  std::vector<Object> objects = ReadObjects(elf);
  Symbols symbols = ReadSymbols(elf);
  FixupSet fixups = CollectFixups(elf, objects, symbols);

  const Elf32_Sym* stackTop = symbols.Find("__stack_top");
  if (stackTop == nullptr) Fail("__stack_top is missing");
  int stackObject = ObjectOf(objects, stackTop->st_value, stackTop->st_value - 1);
  int entryObject = ObjectOf(objects, elf.header->e_entry, elf.header->e_entry);
  if (stackObject < 0 || entryObject < 0 || (objects[entryObject].flags & kExecutable) == 0) {
    Fail("the entry point or the stack lies outside its object");
  }
  Start start{entryObject, elf.header->e_entry - objects[entryObject].base, stackObject,
              stackTop->st_value - objects[stackObject].base};
  std::vector<unsigned char> file = LxFile(elf, objects, fixups, start, argv[3]);

  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out) Fail(std::string("cannot write ") + argv[2]);
  return 0;
}
