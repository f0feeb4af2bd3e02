// The loader: reads the LX executable, maps each object at its base
// address, copies its pages, zero-fills the rest, applies the fixups a
// loader must apply with every object at its preferred base, and makes the
// tiled LDT selectors of the objects that have a 16-bit view.
#include <asm/ldt.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "runner.h"

namespace {

constexpr ULONG kPage = 4096;
// Bits of an object's flags: executable, needing a 16:16 alias, and 32-bit (big).
constexpr ULONG kExecutable = 0x0004, kAlias = 0x1000, kBig = 0x2000;

struct Tile {
  bool made = false;
  ULONG base = 0;
};
// One entry for each LDT slot, indexed by the linear address divided by 64K; 8192 tiles reach up
// to 512 MB.
Tile Tiles[8192];

std::vector<unsigned char> File;

// Fields in the file need not be aligned, hence the copy; the value is taken in the host's
// little-endian order, which is also the file's.
ULONG U32(ULONG at) {
  if (at + 4 > File.size()) Refuse("the LX file is cut short");
  ULONG v;
  std::memcpy(&v, &File[at], 4);
  return v;
}
std::uint16_t U16(ULONG at) {
  if (at + 2 > File.size()) Refuse("the LX file is cut short");
  std::uint16_t v;
  std::memcpy(&v, &File[at], 2);
  return v;
}
std::uint8_t U8(ULONG at) {
  if (at >= File.size()) Refuse("the LX file is cut short");
  return File[at];
}

// The first page is a number counted from 1 into the page table shared by all objects; count may
// cover less than size, and the remainder stays zero.
struct Object {
  ULONG size, base, flags, first, count;
};

// Slot n of the LDT describes the 64K from n * 64K. With read_exec_only 0 a data tile is writable
// and a code tile readable.
void MakeTile(ULONG index, bool code) {
  user_desc d{};
  d.entry_number = index;
  d.base_addr = index << 16;
  d.limit = 0xFFFF;
  d.seg_32bit = 0;
  d.contents = code ? 2 : 0;
  d.read_exec_only = 0;
  d.limit_in_pages = 0;
  d.seg_not_present = 0;
  d.useable = 1;
  if (syscall(SYS_modify_ldt, 1, &d, sizeof d) != 0) Refuse("modify_ldt cannot make a 16-bit selector");
  // Marked only once the selector exists, because Linear and the 16:16 fixups take this flag as
  // proof of it.
  Tiles[index].made = true;
  Tiles[index].base = index << 16;
}

void Put32(ULONG address, ULONG value) { std::memcpy(reinterpret_cast<void*>(address), &value, 4); }

}  // namespace

// The low bits, 7, select the LDT at privilege level 3. Address 00012345h lies in tile 1, so its
// selector is 1 * 8 + 7 = 000Fh.
std::uint32_t TiledSelector(ULONG linear) { return ((linear >> 16) << 3) | 7; }

void MakeTiles(ULONG base, ULONG size, bool code) {
  // The last byte, not the end, decides the last tile: base 10000h with size 18000h ends at 27FFFh
  // and takes tiles 1 and 2.
  for (ULONG t = base >> 16; t <= (base + size - 1) >> 16; ++t) MakeTile(t, code);
}

// The reverse of TiledSelector: 000F:2345 gives tile 1 and so 12345h. The data may reach the very
// end of the 64K, but not cross into the next tile, which a 16-bit offset could not address.
std::uint8_t* Linear(std::uint32_t far1616, std::uint32_t length) {
  std::uint32_t selector = far1616 >> 16, offset = far1616 & 0xFFFF;
  std::uint32_t index = selector >> 3;
  if ((selector & 7) != 7 || index >= 8192 || !Tiles[index].made) {
    char why[96];
    std::snprintf(why, sizeof why, "a 16:16 pointer %04X:%04X with a selector OS/2 never gave", selector, offset);
    Refuse(why);
  }
  if (offset + length > 0x10000) Refuse("a 16:16 pointer whose data passes the end of its selector");
  return reinterpret_cast<std::uint8_t*>(Tiles[index].base + offset);
}

void LoadProgram(const char* path, ULONG& entry, ULONG& stack) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Refuse("cannot read the program");
  File.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (File.size() < 0x40 || File[0] != 'M' || File[1] != 'Z') Refuse("no MZ stub");
  ULONG lx = U32(0x3C);
  if (U8(lx) != 'L' || U8(lx + 1) != 'X') Refuse("no LX header");
  auto h = [&](ULONG offset) { return U32(lx + offset); };
  if (h(0x28) != kPage) Refuse("a page size other than 4096");
  // Page data is located from the start of the file, unlike the header's tables, whose offsets
  // count from lx.
  ULONG shift = h(0x2C), dataPages = h(0x80);

  std::vector<Object> objects;
  for (ULONG i = 0; i < h(0x44); ++i) {
    ULONG at = lx + h(0x40) + 24 * i;
    objects.push_back(Object{U32(at), U32(at + 4), U32(at + 8), U32(at + 12), U32(at + 16)});
  }
  for (const Object& o : objects) {
    ULONG mapped = (o.size + kPage - 1) / kPage * kPage;
    // Anonymous memory starts zeroed, which provides the zero fill. It must be writable for the
    // copying and the fixups, and executable for the code.
    void* where = mmap(reinterpret_cast<void*>(o.base), mapped, PROT_READ | PROT_WRITE | PROT_EXEC,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    // MAP_FIXED_NOREPLACE fails instead of replacing a mapping of the runner itself. The base is
    // binding because internal offsets in the image are left as the linker wrote them.
    if (where != reinterpret_cast<void*>(o.base)) Refuse("an object cannot be placed at its base address");
    for (ULONG p = 0; p < o.count; ++p) {
      ULONG entryAt = lx + h(0x48) + 8 * (o.first - 1 + p);
      // The table holds the offset in units of 1 << shift: an entry of 5 with shift 9 means 2560
      // bytes past dataPages.
      ULONG from = dataPages + (U32(entryAt) << shift);
      ULONG size = U16(entryAt + 4);
      if (U16(entryAt + 6) != 0) Refuse("a page that is not plain data");
      if (size > kPage || from + size > File.size()) Refuse("a page outside the file");
      std::memcpy(reinterpret_cast<void*>(o.base + p * kPage), &File[from], size);
    }
    // A 16-bit object always needs selectors, a 32-bit one only if it asks for the alias; the
    // alias gets data selectors even where the object holds code.
    bool view16 = (o.flags & kAlias) != 0 || (o.flags & kBig) == 0;
    if (view16) MakeTiles(o.base, o.size, (o.flags & kExecutable) != 0 && (o.flags & kBig) == 0);
  }

  std::vector<std::string> modules;
  ULONG at = lx + h(0x70);
  // Names are stored as a length byte and the text, without a terminator; fixups refer to them by
  // position, counted from 1.
  for (ULONG i = 0; i < h(0x74); ++i) {
    ULONG length = U8(at);
    if (at + 1 + length > File.size()) Refuse("an import module name outside the file");
    modules.emplace_back(reinterpret_cast<const char*>(&File[at + 1]), length);
    at += 1 + length;
  }

  // Every object lies at its preferred base, so this loader takes the
  // shortcut the format allows: the fixup records of a page are sorted with
  // the imports and the selector and pointer fixups first, and it stops at
  // the first internal offset fixup, whose field already holds its address.
  // A record out of that order is never applied, as by such a loader of
  // OS/2's.
  ULONG pageTable = lx + h(0x68), records = lx + h(0x6C);
  // A second pass over the objects, since a fixup may point into any of them and needs its base
  // and its tiles to be there.
  for (const Object& o : objects) {
    for (ULONG p = 0; p < o.count; ++p) {
      ULONG global = o.first - 1 + p;
      // Each page's records end where the next page's begin, so the table has one entry more than
      // there are pages.
      ULONG r = records + U32(pageTable + 4 * global), end = records + U32(pageTable + 4 * global + 4);
      while (r < end) {
        std::uint8_t source = U8(r), flags = U8(r + 1);
        bool selector = (source & 0x0F) == 0x02 || (source & 0x0F) == 0x03 || (source & 0x0F) == 0x06;
        if ((flags & 3) == 0 && !selector) break;
        // The offset is signed: a field that crosses a page boundary is also listed for the later
        // page, from before its start. FFFEh on page 1 is -2, so the field begins at base + FFEh.
        auto offset = static_cast<std::int16_t>(U16(r + 2));
        r += 4;
        ULONG place = o.base + p * kPage + static_cast<ULONG>(static_cast<std::int32_t>(offset));
        // The width of what follows depends on the flags, and r must advance by exactly that much,
        // or the next record is read from the wrong place.
        ULONG number = (flags & 0x40) ? U16(r) : U8(r);
        r += (flags & 0x40) ? 2 : 1;
        ULONG target = 0;  // linear address, or a 16:16 pointer for a 16-bit entry
        bool far = false;
        if ((flags & 3) == 0) {
          ULONG value = (flags & 0x10) ? U32(r) : U16(r);
          r += (flags & 0x10) ? 4 : 2;
          if (number < 1 || number > objects.size()) Refuse("a fixup to an object that is not there");
          target = objects[number - 1].base + value;
        } else if ((flags & 3) == 1) {
          ULONG ordinal = (flags & 0x80) ? U8(r) : (flags & 0x10) ? U32(r) : U16(r);
          r += (flags & 0x80) ? 1 : (flags & 0x10) ? 4 : 2;
          if (number < 1 || number > modules.size()) Refuse("an import from a module that is not listed");
          const std::string& module = modules[number - 1];
          // DOSCALLS entries are 32-bit and give a linear address; the other modules give a 16:16
          // pointer, which only a 16:16 field can take.
          if (module == "DOSCALLS") {
            target = DosEntry(ordinal);
          } else {
            target = Entry16(module, ordinal);
            far = true;
          }
          if (target == 0) {
            std::string why = "an import the runner does not provide: " + module + "." + std::to_string(ordinal);
            Refuse(why.c_str());
          }
        } else {
          Refuse("a fixup by name or entry, which this runner does not provide");
        }
        if (flags & 0x04) Refuse("an additive fixup, which the program never needs");
        switch (source & 0x0F) {
          case 0x07:
            if (far) Refuse("a 32-bit offset to a 16-bit entry");
            Put32(place, target);
            break;
          case 0x08:
            if (far) Refuse("a 32-bit call to a 16-bit entry");
            // A relative call counts from the end of its field: from place 1000h to target 5000h
            // it stores 3FFCh.
            Put32(place, target - (place + 4));
            break;
          case 0x03:
            if (far) {
              Put32(place, target);
            } else {
              if (!Tiles[target >> 16].made) Refuse("a 16:16 fixup to memory without a 16-bit view");
              // The selector goes in the high word and the offset in the low one: 12345h is stored
              // as 000F2345h.
              Put32(place, TiledSelector(target) << 16 | (target & 0xFFFF));
            }
            break;
          // Source types 02h and 06h pass the selector test above, so they are not skipped as
          // internal offsets but end here.
          default:
            Refuse("a fixup source type this runner does not provide");
        }
      }
    }
  }
  ULONG eipObject = h(0x18), espObject = h(0x20);
  if (eipObject < 1 || eipObject > objects.size() || espObject < 1 || espObject > objects.size()) {
    Refuse("the entry point or the stack names no object");
  }
  // Both header offsets are relative to their objects. The stack address is the top: Start stores
  // its words below it.
  entry = objects[eipObject - 1].base + h(0x1C);
  stack = objects[espObject - 1].base + h(0x24);
}
