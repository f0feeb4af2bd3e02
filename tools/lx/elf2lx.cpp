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
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kObject16 = 0x00100000;
constexpr std::uint32_t kAlias16 = 0x00200000;
constexpr std::uint32_t kPageSize = 4096;

// LX object flags.
constexpr std::uint32_t kReadable = 0x0001, kWritable = 0x0002, kExecutable = 0x0004;
constexpr std::uint32_t kNeedsAlias = 0x1000, kBig = 0x2000;

// LX fixup source types and target flags.
constexpr std::uint8_t kSourcePointer1616 = 0x03, kSourceOffset32 = 0x07, kSourceSelfRelative32 = 0x08;
constexpr std::uint8_t kSourceToAlias = 0x10;
constexpr std::uint8_t kTargetInternal = 0x00, kTargetImportOrdinal = 0x01;
constexpr std::uint8_t kTarget32BitOffset = 0x10, kTarget16BitObject = 0x40, kTarget8BitOrdinal = 0x80;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "elf2lx: %s\n", why.c_str());
  std::exit(1);
}

struct Object {
  std::uint32_t base = 0, memorySize = 0, fileSize = 0, fileOffset = 0;
  bool is16 = false, alias = false;
  std::uint32_t flags = 0;      // LX flags
  std::uint32_t firstPage = 0;  // 1-based, into the object page table
  std::uint32_t pages = 0;
};

struct Fixup {
  std::uint32_t object = 0;  // index of the source object
  std::uint32_t offset = 0;  // of the field within its object
  std::uint8_t source = 0;
  bool import = false;
  std::uint32_t target = 0;  // internal: 1-based object; import: 1-based module
  std::uint32_t value = 0;   // internal: offset in the object; import: ordinal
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
    o.pages = (o.fileSize + kPageSize - 1) / kPageSize;
    elf.At<unsigned char>(o.fileOffset, o.fileSize);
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

// The object holding address; where it ends one object and starts another
// (or lies one past an object's end), hint (an address the symbol's section
// gives) decides.
int ObjectOf(const std::vector<Object>& objects, std::uint32_t address, std::uint32_t hint) {
  int found = -1;
  for (int i = 0; i < static_cast<int>(objects.size()); ++i) {
    const Object& o = objects[i];
    if (address >= o.base && address - o.base <= o.memorySize) {
      bool hinted = hint >= o.base && hint - o.base <= o.memorySize;
      if (found < 0 || hinted) found = i;
    }
  }
  return found;
}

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

// "DOSCALLS.282" -> module DOSCALLS, ordinal 282.
bool ParseImport(const std::string& name, std::string& module, std::uint32_t& ordinal) {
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
    if (ordinal > 65535) return false;
  }
  module = name.substr(0, dot);
  return ordinal != 0;
}

struct Converter {
  const Elf& elf;
  std::vector<Object>& objects;
  Symbols symbols;
  std::uint32_t far16Start = 0, far16End = 0;
  std::vector<std::string> modules;
  std::vector<Fixup> fixups;

  std::uint32_t Module(const std::string& name) {
    for (std::size_t i = 0; i < modules.size(); ++i) {
      if (modules[i] == name) return static_cast<std::uint32_t>(i + 1);
    }
    modules.push_back(name);
    return static_cast<std::uint32_t>(modules.size());
  }

  std::uint32_t Field(int object, std::uint32_t offset) const {
    const Object& o = objects[object];
    if (offset + 4 > o.fileSize) Fail("a relocated field lies outside its object's data");
    std::uint32_t value;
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
    std::uint32_t value = Field(source, f.offset);
    int target = ObjectOf(objects, value, hint);
    if (target < 0) Fail("an address outside every object: " + name);
    f.target = static_cast<std::uint32_t>(target + 1);
    f.value = value - objects[target].base;
    if (inFar16) {
      const Object& t = objects[target];
      if (!t.is16 && !t.alias) Fail("a 16:16 pointer into an object without an alias: " + name);
      if (f.value > 0xFFFF) Fail("a 16:16 pointer past the first 64 KiB of its object: " + name);
      f.source = static_cast<std::uint8_t>(kSourcePointer1616 | (t.is16 ? 0 : kSourceToAlias));
    } else {
      f.source = kSourceOffset32;
    }
    fixups.push_back(f);
  }

  void Run() {
    symbols = ReadSymbols(elf);
    const Elf32_Sym* start = symbols.Find("__far16_start");
    const Elf32_Sym* end = symbols.Find("__far16_end");
    if (start == nullptr || end == nullptr) Fail("__far16_start and __far16_end are missing");
    far16Start = start->st_value;
    far16End = end->st_value;
    for (const Elf32_Shdr& s : elf.sections) {
      if (s.sh_type == SHT_RELA) Fail("RELA relocations are not i386 ones");
      if (s.sh_type != SHT_REL) continue;
      if (s.sh_info >= elf.sections.size()) Fail("a relocation section names no section");
      if ((elf.sections[s.sh_info].sh_flags & SHF_ALLOC) == 0) continue;  // debugging information
      const auto* rels = elf.At<Elf32_Rel>(s.sh_offset, s.sh_size / sizeof(Elf32_Rel));
      for (std::uint32_t i = 0; i < s.sh_size / sizeof(Elf32_Rel); ++i) Convert(rels[i]);
    }
  }
};

void Put8(std::vector<unsigned char>& out, std::uint32_t v) { out.push_back(static_cast<unsigned char>(v)); }
void Put16(std::vector<unsigned char>& out, std::uint32_t v) {
  Put8(out, v & 0xFF);
  Put8(out, (v >> 8) & 0xFF);
}
void Put32(std::vector<unsigned char>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void Set32(std::vector<unsigned char>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
void PutName(std::vector<unsigned char>& out, const std::string& name) {
  if (name.size() > 127) Fail("a name longer than 127 characters");
  Put8(out, static_cast<std::uint32_t>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
}

// One fixup record whose field starts at offsetInPage (negative for the
// part of a field that began on the page before).
void PutRecord(std::vector<unsigned char>& out, const Fixup& f, int offsetInPage) {
  Put8(out, f.source);
  std::uint8_t flags = f.import ? kTargetImportOrdinal : kTargetInternal;
  if (f.target > 255) flags |= kTarget16BitObject;
  if (f.import && f.value < 256) flags |= kTarget8BitOrdinal;
  if (!f.import && f.value > 0xFFFF) flags |= kTarget32BitOffset;
  Put8(out, flags);
  Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(offsetInPage)));
  if (f.target > 255) {
    Put16(out, f.target);
  } else {
    Put8(out, f.target);
  }
  if (f.import && f.value < 256) {
    Put8(out, f.value);
  } else if (f.value > 0xFFFF) {
    Put32(out, f.value);
  } else {
    Put16(out, f.value);
  }
}

// A DOS program that says what the file is and ends with exit code 1.
std::vector<unsigned char> Stub() {
  const char message[] = "This program needs OS/2 2.0 or later.\r\n$";
  std::vector<unsigned char> code = {0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09, 0xCD, 0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21};
  code.insert(code.end(), message, message + sizeof message - 1);
  std::vector<unsigned char> stub(0x80, 0);
  std::uint32_t size = 0x40 + static_cast<std::uint32_t>(code.size());
  stub[0] = 'M';
  stub[1] = 'Z';
  stub[2] = static_cast<unsigned char>(size % 512);
  stub[4] = static_cast<unsigned char>((size + 511) / 512);
  stub[8] = 4;      // header paragraphs
  stub[10] = 0x10;  // minimum extra paragraphs
  stub[12] = 0xFF;  // maximum
  stub[13] = 0xFF;
  stub[16] = 0x00;  // SP 0100h
  stub[17] = 0x01;
  stub[24] = 0x40;  // relocation table offset: a new executable follows
  stub[0x3C] = 0x80;
  std::copy(code.begin(), code.end(), stub.begin() + 0x40);
  return stub;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: elf2lx INPUT.elf OUTPUT.EXE MODULENAME\n");
    return 2;
  }
  Elf elf = ReadElf(argv[1]);
  std::vector<Object> objects = ReadObjects(elf);
  Converter converter{elf, objects, {}, 0, 0, {}, {}};
  converter.Run();

  const Elf32_Sym* stackTop = converter.symbols.Find("__stack_top");
  if (stackTop == nullptr) Fail("__stack_top is missing");
  int stackObject = ObjectOf(objects, stackTop->st_value, stackTop->st_value - 1);
  int entryObject = ObjectOf(objects, elf.header->e_entry, elf.header->e_entry);
  if (stackObject < 0 || entryObject < 0 || (objects[entryObject].flags & kExecutable) == 0) {
    Fail("the entry point or the stack lies outside its object");
  }

  std::uint32_t pageCount = 0;
  for (const Object& o : objects) pageCount += o.pages;

  // Fixup records by page, a field that crosses a page end on both pages.
  std::vector<std::vector<const Fixup*>> byPage(pageCount);
  std::vector<std::vector<int>> offsets(pageCount);
  for (const Fixup& f : converter.fixups) {
    const Object& o = objects[f.object];
    std::uint32_t page = f.offset / kPageSize;
    if (page >= o.pages) Fail("a fixup lies beyond its object's pages");
    std::uint32_t global = o.firstPage - 1 + page;
    byPage[global].push_back(&f);
    offsets[global].push_back(static_cast<int>(f.offset % kPageSize));
    if (f.offset % kPageSize + 4 > kPageSize && page + 1 < o.pages) {
      byPage[global + 1].push_back(&f);
      offsets[global + 1].push_back(static_cast<int>(f.offset % kPageSize) - static_cast<int>(kPageSize));
    }
  }

  std::vector<unsigned char> file = Stub();
  const std::size_t lx = file.size();
  file.resize(lx + 0xC4, 0);
  auto field = [&](std::size_t at, std::uint32_t v) { Set32(file, lx + at, v); };
  auto here = [&]() { return static_cast<std::uint32_t>(file.size() - lx); };

  std::uint32_t objectTable = here();
  for (const Object& o : objects) {
    Put32(file, o.memorySize);
    Put32(file, o.base);
    Put32(file, o.flags);
    Put32(file, o.firstPage);
    Put32(file, o.pages);
    Put32(file, 0);
  }
  std::uint32_t pageTable = here();
  std::vector<std::uint32_t> pageSizes;
  std::uint32_t dataOffset = 0;
  for (const Object& o : objects) {
    for (std::uint32_t p = 0; p < o.pages; ++p) {
      std::uint32_t size = p + 1 < o.pages ? kPageSize : o.fileSize - p * kPageSize;
      Put32(file, dataOffset);
      Put16(file, size);
      Put16(file, 0);
      pageSizes.push_back(size);
      dataOffset += size;
    }
  }
  std::uint32_t resourceTable = here();
  std::uint32_t residentNames = here();
  PutName(file, argv[3]);
  Put16(file, 0);
  Put8(file, 0);
  std::uint32_t entryTable = here();
  Put8(file, 0);
  std::uint32_t loaderEnd = here();

  std::uint32_t fixupPageTable = here();
  std::vector<unsigned char> records;
  for (std::uint32_t p = 0; p < pageCount; ++p) {
    Put32(file, static_cast<std::uint32_t>(records.size()));
    for (std::size_t i = 0; i < byPage[p].size(); ++i) PutRecord(records, *byPage[p][i], offsets[p][i]);
  }
  Put32(file, static_cast<std::uint32_t>(records.size()));
  std::uint32_t fixupRecords = here();
  file.insert(file.end(), records.begin(), records.end());
  std::uint32_t importModules = here();
  for (const std::string& m : converter.modules) PutName(file, m);
  std::uint32_t importProcedures = here();
  Put8(file, 0);
  std::uint32_t fixupEnd = here();

  while (file.size() % 512 != 0) file.push_back(0);
  std::uint32_t dataPages = static_cast<std::uint32_t>(file.size());
  std::size_t page = 0;
  for (const Object& o : objects) {
    for (std::uint32_t p = 0; p < o.pages; ++p, ++page) {
      const unsigned char* from = elf.bytes.data() + o.fileOffset + p * kPageSize;
      file.insert(file.end(), from, from + pageSizes[page]);
    }
  }
  std::uint32_t nonResident = static_cast<std::uint32_t>(file.size());
  PutName(file, "agecut: deletes the files of the current directory older than a given age");
  Put16(file, 0);
  Put8(file, 0);
  std::uint32_t nonResidentLength = static_cast<std::uint32_t>(file.size()) - nonResident;

  file[lx + 0] = 'L';
  file[lx + 1] = 'X';
  file[lx + 8] = 2;   // 386
  file[lx + 10] = 1;  // OS/2
  field(0x10, 0x200);  // a program, compatible with windowing
  field(0x14, pageCount);
  field(0x18, static_cast<std::uint32_t>(entryObject + 1));
  field(0x1C, elf.header->e_entry - objects[entryObject].base);
  field(0x20, static_cast<std::uint32_t>(stackObject + 1));
  field(0x24, stackTop->st_value - objects[stackObject].base);
  field(0x28, kPageSize);
  field(0x2C, 0);
  field(0x30, fixupEnd - fixupPageTable);
  field(0x38, loaderEnd - objectTable);
  field(0x40, objectTable);
  field(0x44, static_cast<std::uint32_t>(objects.size()));
  field(0x48, pageTable);
  field(0x50, resourceTable);
  field(0x58, residentNames);
  field(0x5C, entryTable);
  field(0x68, fixupPageTable);
  field(0x6C, fixupRecords);
  field(0x70, importModules);
  field(0x74, static_cast<std::uint32_t>(converter.modules.size()));
  field(0x78, importProcedures);
  field(0x80, dataPages);
  field(0x88, nonResident);
  field(0x8C, nonResidentLength);

  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out) Fail(std::string("cannot write ") + argv[2]);
  return 0;
}
