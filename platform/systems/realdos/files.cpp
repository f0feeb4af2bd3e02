// The directory search, the opening of a file for its date stamp, its
// deletion, and the current directory.
//
// Only the entry the search delivered last can be opened, and only the
// entry opened last can be deleted; either is judged by the attribute the
// search gave it, so a read-only file, a directory or a volume label is
// refused even where the DOS underneath would open or delete it (an
// emulator's host folder, a network redirector), and an entry that turns
// out to be a character device is closed again untouched, and so is a file
// that could be the run's own output (own_output.cpp). Names with a
// wildcard, a path character, a blank or a control character are never
// handed to DOS: some DOS versions delete every match of a wildcard.
#include "platform/systems/realdos/dos.h"
#include "platform/systems/realdos/services.h"
#include "platform/platform.h"
#include "platform/shared/break_gate.h"
#include "platform/shared/drive_directory.h"

#include <cstring>

namespace {

// The disk transfer area of the search (functions 4Eh, 4Fh).
struct [[gnu::packed]] TransferArea {
  std::uint8_t reserved[21];
  std::uint8_t attribute;
  std::uint16_t time, date;
  std::uint32_t size;
  char name[13];
};
static_assert(sizeof(TransferArea) == 43);
TransferArea Area;

bool Searching = false;
constexpr std::int32_t kSearchHandle = 1;

struct Entry {
  ShortString name;
  std::uint8_t attribute;
  bool valid;
  bool touchable;  // a plain name, and an attribute that may be opened
  std::uint32_t size;
};
Entry Listed{};  // delivered last by the search
Entry Opened{};  // opened last
std::uint32_t Removed = 0;  // the size of the file deleted last

constexpr std::uint8_t kNeverOpened = kAttrReadOnly | kAttrVolume | kAttrDirectory;

void ToText(const ShortString& text, char (&buffer)[256]) {
  std::memcpy(buffer, text.chars, text.Length());
  buffer[text.Length()] = '\0';
}

// The characters no plain name holds, one bit each: the blank and the
// control characters, DEL, the wildcards and the path characters.
constexpr std::uint32_t Bit(unsigned c) { return 1u << (c % 32); }
constexpr std::uint32_t kNotInName[8] = {
    0xFFFFFFFFu, Bit(' ') | Bit('*') | Bit('/') | Bit(':') | Bit('?'), Bit('\\'), Bit(127), 0, 0, 0, 0};

bool PlainName(const ShortString& name) {
  const int length = name.Length();
  const char* c = name.chars;
  if (length == 0 || length > 12 || (c[0] == '.' && (length == 1 || (length == 2 && c[1] == '.')))) return false;
  for (int i = 0; i < length; ++i) {
    auto b = static_cast<unsigned char>(c[i]);
    if ((kNotInName[b / 32] & Bit(b)) != 0) return false;
  }
  return true;
}

bool MayTouch(const Entry& entry, const ShortString& name) {
  return entry.valid && entry.touchable && entry.name == name;
}

void UseTransferArea() {
  Registers r;
  r.ax = 0x1A00;
  r.dx = Near(&Area);
  CallDos(r);
}

void Deliver(SearchRecord& record) {
  int length = 0;
  while (length < 12 && Area.name[length] != '\0') ++length;
  // DOSBox's driver of FAT images gives a name without an extension with
  // the dot of its empty extension ("README."), where DOS gives "README";
  // both open the same entry. Without the dot the name is the one DOS
  // shows, and the one a mask of it matches. "." and ".." stay as they are.
  if (length > 1 && Area.name[length - 1] == '.' && Area.name[length - 2] != '.') --length;
  record.name.length = static_cast<std::uint8_t>(length);
  std::memcpy(record.name.chars, Area.name, length);
  record.attribute = Area.attribute;
  record.size = Area.size;
  Listed.name = record.name;
  Listed.attribute = record.attribute;
  Listed.valid = true;
  Listed.touchable = PlainName(record.name) && (record.attribute & kNeverOpened) == 0;
  Listed.size = Area.size;
}

int Ended(int status) {
  Searching = false;
  Listed.valid = false;
  return status;
}

}  // namespace

int SearchFirst(const ShortString& pattern, std::uint8_t mask, SearchRecord& record) {
  BreakAtSearchStep();
  Ended(0);
  // The pattern names its drive: without one, the current directory could
  // not be read, and the search would reach elsewhere.
  if (pattern.Length() < 3 || pattern.At(2) != ':') return kErrorPathNotFound;
  char path[256];
  ToText(pattern, path);
  UseTransferArea();
  Registers r;
  r.ax = 0x4E00;
  r.cx = mask;
  r.dx = Near(path);
  CallDos(r);
  // "File not found" from the first call means no entry matched at all.
  if (r.carry) return Ended(r.ax == kErrorFileNotFound ? kErrorNoMoreFiles : r.ax);
  Searching = true;
  record.handle = kSearchHandle;
  Deliver(record);
  return 0;
}

int SearchNext(SearchRecord& record) {
  BreakAtSearchStep();
  if (!Searching || record.handle != kSearchHandle) return kErrorNoMoreFiles;
  // The transfer area set by SearchFirst is still the process's: nothing
  // the program calls in between sets another.
  Registers r;
  r.ax = 0x4F00;
  CallDos(r);
  if (r.carry) return Ended(r.ax);
  Deliver(record);
  return 0;
}

void SearchEnd(SearchRecord& record) { record.handle = -1; }

int OpenExisting(const ShortString& name, FileHandle& handle) {
  Opened.valid = false;
  if (!MayTouch(Listed, name)) return kErrorAccessDenied;
  char path[256];
  ToText(name, path);
  Registers r;
  r.ax = 0x3D02;  // reading and writing, compatibility sharing
  r.dx = Near(path);
  CallDos(r);
  if (r.carry) return r.ax;
  std::uint16_t opened = r.ax;
  r = Registers{};
  r.ax = 0x4400;
  r.bx = opened;
  CallDos(r);
  if (r.carry || (r.dx & 0x80) != 0) {
    CloseFile(opened);
    return kErrorAccessDenied;
  }
  // A file that could be the run's own output (own_output.cpp) is held by
  // this very run.
  std::uint32_t stamp = 0;
  if (OwnFilesHere() && (ReadStamp(opened, stamp) != 0 || MayBeOwnFile(stamp))) {
    CloseFile(opened);
    return kErrorSharingViolation;
  }
  Opened = Listed;
  handle = opened;
  return 0;
}

int ReadStamp(FileHandle handle, std::uint32_t& stamp) {
  Registers r;
  r.ax = 0x5700;
  r.bx = static_cast<std::uint16_t>(handle);
  CallDos(r);
  stamp = r.carry ? 0 : static_cast<std::uint32_t>(r.dx) << 16 | r.cx;
  return r.carry ? r.ax : 0;
}

void CloseFile(FileHandle handle) {
  Registers r;
  r.ax = 0x3E00;
  r.bx = static_cast<std::uint16_t>(handle);
  CallDos(r);
  if (r.carry) FailRun("agecut: a file could not be closed");
}

int RemoveFile(const ShortString& name) {
  BreakAtDeletion();
  if (!MayTouch(Opened, name)) return kErrorAccessDenied;
  char path[256];
  ToText(name, path);
  Registers r;
  r.ax = 0x4100;
  r.dx = Near(path);
  CallDos(r);
  if (r.carry) return r.ax;
  // DOS deletes what the directory listed: the search's size is the file's.
  Removed = Opened.size;
  Opened.valid = false;
  return 0;
}

std::uint64_t RemovedSize() { return Removed; }

ShortString DriveDirectory(std::uint8_t drive) {
  std::uint8_t number = drive;
  if (number == 0) {
    Registers r;
    r.ax = 0x1900;
    CallDos(r);
    number = static_cast<std::uint8_t>((r.ax & 0xFF) + 1);
  }
  char path[64];
  Registers r;
  r.ax = 0x4700;
  r.dx = number;
  r.si = Near(path);
  CallDos(r);
  if (r.carry) return {};
  return FullDirectoryName(number, path, static_cast<int>(sizeof path));
}
