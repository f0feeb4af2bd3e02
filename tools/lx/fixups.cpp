/*
 * Turns the relocations of the loaded sections into fixups, and stops the conversion at one it
 * cannot express. Run finds the bounds of the 16:16 slots, then hands each relocation to Convert,
 * which adds one fixup, adds none where the linked value can stay, or fails. Convert relies on
 * those bounds, so they must be set before its first call.
 */
#include "fixups.h"

#include <cstring>

namespace {

// "DOSCALLS.282" -> module DOSCALLS, ordinal 282.
bool ParseImport(const std::string& name, std::string& module, std::uint32_t& ordinal) {
  // The module part is 1 to 8 characters long. A second dot ends up in the ordinal part and fails
  // the digit test there.
  auto dot = name.find('.');
  if (dot == std::string::npos || dot == 0 || dot > 8 || dot + 1 == name.size()) return false;
  for (std::size_t i = 0; i < dot; ++i) {
    char c = name[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  ordinal = 0;
  for (std::size_t i = dot + 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    ordinal = ordinal * 10 + static_cast<std::uint32_t>(name[i] - '0');
    // Testing after each digit keeps a long number from wrapping round to a valid ordinal.
    if (ordinal > 65535) return false;
  }
  module = name.substr(0, dot);
  return ordinal != 0;
}

struct Converter {
  const Elf& elf;
  const std::vector<Object>& objects;
  const Symbols& symbols;
  std::uint32_t far16Start = 0, far16End = 0;
  std::vector<std::string> modules;
  std::vector<Fixup> fixups;

  // Gives the 1-based number of a module, adding it on first use, so repeated imports share one
  // entry and the numbers follow the order of modules.
  std::uint32_t Module(const std::string& name) {
    for (std::size_t i = 0; i < modules.size(); ++i) {
      if (modules[i] == name) return static_cast<std::uint32_t>(i + 1);
    }
    modules.push_back(name);
    return static_cast<std::uint32_t>(modules.size());
  }

  std::uint32_t Field(int object, std::uint32_t offset) const {
    const Object& o = objects[object];
    // The bound is the file size, not the memory size: a field in the zero-filled tail has no
    // bytes to read.
    if (offset + 4 > o.fileSize) Fail("a relocated field lies outside its object's data");
    std::uint32_t value;
    // A relocated field may lie at an odd address, hence the copy instead of a cast.
    std::memcpy(&value, elf.bytes.data() + o.fileOffset + offset, 4);
    return value;
  }

  void Convert(const Elf32_Rel& rel) {
    std::uint32_t type = ELF32_R_TYPE(rel.r_info);
    std::uint32_t index = ELF32_R_SYM(rel.r_info);
    if (index >= symbols.count) Fail("a relocation names no symbol");
    const Elf32_Sym& symbol = symbols.table[index];
    std::string name = symbols.Name(symbol);
    int source = ObjectOf(objects, rel.r_offset, rel.r_offset);
    // ObjectOf also accepts the address one past an object's end, where no field can start.
    if (source < 0 || rel.r_offset - objects[source].base >= objects[source].memorySize) {
      Fail("a relocation lies outside every object");
    }
    Fixup f;
    f.object = static_cast<std::uint32_t>(source);
    f.offset = rel.r_offset - objects[source].base;
    bool inFar16 = rel.r_offset >= far16Start && rel.r_offset < far16End;

    if (symbol.st_shndx == SHN_UNDEF) {
      std::string module;
      std::uint32_t ordinal = 0;
      if (!ParseImport(name, module, ordinal)) Fail("unresolved symbol " + name + " (a library call?)");
      std::uint32_t field = Field(source, f.offset);
      if (type == R_386_PC32 || type == R_386_PLT32) {
        // The linker resolved the undefined symbol as 0, so a plain call holds -4 minus its own
        // address. At 0x10010 the field is 0xFFFEFFEC, and the sum wraps to 0xFFFFFFFC, which is
        // -4.
        if (inFar16 || field + rel.r_offset != static_cast<std::uint32_t>(-4)) {
          Fail("a reference to " + name + " is not a plain call");
        }
        f.source = kSourceSelfRelative32;
      } else if (type == R_386_32) {
        if (field != 0) Fail("a reference to " + name + " carries an offset");
        f.source = inFar16 ? kSourcePointer1616 : kSourceOffset32;
      } else {
        Fail("relocation type " + std::to_string(type) + " against " + name);
      }
      f.import = true;
      f.target = Module(module);
      f.value = ordinal;
      fixups.push_back(f);
      return;
    }

    // The value may lie on the border of two objects, as when it points just past an array; the
    // symbol's own address, or its section's, tells which one is meant.
    std::uint32_t hint = symbol.st_value;
    if (symbol.st_shndx < elf.sections.size() && symbol.st_shndx != SHN_ABS &&
        ELF32_ST_TYPE(symbol.st_info) == STT_SECTION) {
      hint = elf.sections[symbol.st_shndx].sh_addr;
    }
    switch (type) {
      case R_386_PC32:
      case R_386_PLT32:
        if (inFar16) Fail("a 16:16 slot holds a relative address");
        return;
      case R_386_32:
        break;
      default:
        Fail("relocation type " + std::to_string(type) + " against " + name);
    }
    if (symbol.st_shndx == SHN_ABS) {
      if (inFar16) Fail("a 16:16 slot holds an absolute value");
      return;
    }
    // The field already holds symbol plus addend as linked. A value of 0x20010 in the second
    // object, based at 0x20000, becomes target 2, value 0x10.
    std::uint32_t value = Field(source, f.offset);
    int target = ObjectOf(objects, value, hint);
    if (target < 0) Fail("an address outside every object: " + name);
    f.target = static_cast<std::uint32_t>(target + 1);
    f.value = value - objects[target].base;
    if (inFar16) {
      const Object& t = objects[target];
      if (!t.is16 && !t.alias) Fail("a 16:16 pointer into an object without an alias: " + name);
      // The offset half of a 16:16 pointer has only 16 bits.
      if (f.value > 0xFFFF) Fail("a 16:16 pointer past the first 64 KiB of its object: " + name);
      f.source = static_cast<std::uint8_t>(kSourcePointer1616 | (t.is16 ? 0 : kSourceToAlias));
    } else {
      f.source = kSourceOffset32;
    }
    fixups.push_back(f);
  }

  void Run() {
    const Elf32_Sym* start = symbols.Find("__far16_start");
    const Elf32_Sym* end = symbols.Find("__far16_end");
    if (start == nullptr || end == nullptr) Fail("__far16_start and __far16_end are missing");
    far16Start = start->st_value;
    far16End = end->st_value;
    for (const Elf32_Shdr& s : elf.sections) {
      // Convert takes the addend from the field itself, while RELA keeps it in the relocation
      // record.
      if (s.sh_type == SHT_RELA) Fail("RELA relocations are not i386 ones");
      if (s.sh_type != SHT_REL) continue;
      if (s.sh_info >= elf.sections.size()) Fail("a relocation section names no section");
      if ((elf.sections[s.sh_info].sh_flags & SHF_ALLOC) == 0) continue;  // debugging information
      const auto* rels = elf.At<Elf32_Rel>(s.sh_offset, s.sh_size / sizeof(Elf32_Rel));
      for (std::uint32_t i = 0; i < s.sh_size / sizeof(Elf32_Rel); ++i) Convert(rels[i]);
    }
  }
};

}  // namespace

FixupSet CollectFixups(const Elf& elf, const std::vector<Object>& objects, const Symbols& symbols) {
  // The two zeros are the slot bounds, which Run fills in.
  Converter converter{elf, objects, symbols, 0, 0, {}, {}};
  converter.Run();
  return FixupSet{converter.modules, converter.fixups};
}
