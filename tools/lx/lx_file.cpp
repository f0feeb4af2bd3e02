#include "lx_file.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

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

// A fixup record of one page: the fixup, and where its field starts on the
// page (negative for the part of a field that began on the page before).
struct PageRecord {
  const Fixup* fixup;
  int offsetInPage;
};

// Whether a loader must apply the fixup even where every object lies at its
// preferred base: an import, or a fixup that writes a selector (a 16:16
// pointer), which no base address fixes in advance. A 32-bit offset to an
// object at its preferred base is already in the page as linked.
bool NeededAtAnyBase(const Fixup& f) { return f.import || (f.source & 0x0F) == kSourcePointer1616; }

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

std::vector<unsigned char> LxFile(const Elf& elf, const std::vector<Object>& objects, const FixupSet& fixups,
                                  const Start& start, const std::string& moduleName) {
  std::uint32_t pageCount = 0;
  for (const Object& o : objects) pageCount += o.pages;

  // Fixup records by page, a field that crosses a page end on both pages.
  std::vector<std::vector<PageRecord>> byPage(pageCount);
  for (const Fixup& f : fixups.fixups) {
    const Object& o = objects[f.object];
    std::uint32_t page = f.offset / kPageSize;
    if (page >= o.pages) Fail("a fixup lies beyond its object's pages");
    std::uint32_t global = o.firstPage - 1 + page;
    byPage[global].push_back(PageRecord{&f, static_cast<int>(f.offset % kPageSize)});
    if (f.offset % kPageSize + 4 > kPageSize && page + 1 < o.pages) {
      byPage[global + 1].push_back(
          PageRecord{&f, static_cast<int>(f.offset % kPageSize) - static_cast<int>(kPageSize)});
    }
  }
  // The order the format asks for: on each page every import and every
  // internal selector or pointer fixup comes before the internal offset
  // fixups, so that a loader which placed every object at its preferred
  // base may stop at the first internal offset fixup of a page. Within each
  // group the records keep their order.
  for (std::vector<PageRecord>& page : byPage) {
    std::stable_partition(page.begin(), page.end(), [](const PageRecord& r) { return NeededAtAnyBase(*r.fixup); });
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
  PutName(file, moduleName);
  Put16(file, 0);
  Put8(file, 0);
  std::uint32_t entryTable = here();
  Put8(file, 0);
  std::uint32_t loaderEnd = here();

  std::uint32_t fixupPageTable = here();
  std::vector<unsigned char> records;
  for (std::uint32_t p = 0; p < pageCount; ++p) {
    Put32(file, static_cast<std::uint32_t>(records.size()));
    for (const PageRecord& r : byPage[p]) PutRecord(records, *r.fixup, r.offsetInPage);
  }
  Put32(file, static_cast<std::uint32_t>(records.size()));
  std::uint32_t fixupRecords = here();
  file.insert(file.end(), records.begin(), records.end());
  std::uint32_t importModules = here();
  for (const std::string& m : fixups.modules) PutName(file, m);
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
  field(0x18, static_cast<std::uint32_t>(start.entryObject + 1));
  field(0x1C, start.entryOffset);
  field(0x20, static_cast<std::uint32_t>(start.stackObject + 1));
  field(0x24, start.stackOffset);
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
  field(0x74, static_cast<std::uint32_t>(fixups.modules.size()));
  field(0x78, importProcedures);
  field(0x80, dataPages);
  field(0x88, nonResident);
  field(0x8C, nonResidentLength);

  return file;
}
