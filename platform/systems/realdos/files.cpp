// The directory search, the opening of a file for its date stamp, its
// deletion, and the current directory.
//
// Only the entry the search delivered last can be opened, and only the
// entry opened last can be deleted; either is judged by the attribute the
// search gave it, so a read-only file, a directory or a volume label is
// refused even where the DOS underneath would open or delete it (an
// emulator's host folder, a network redirector), and an entry that turns
// out to be a character device is closed again untouched; a file that
// could be the run's own output (own_output.cpp) is never deleted, and its
// stamp comes with the kept reason kKeptMayBeOwnOutput. Only a name a DOS
// directory can hold (8 + 3 characters DOS takes in a name) is ever handed
// to DOS: some DOS versions delete every match of a wildcard, and an entry
// with any other name is no file of the directory. Such an entry is
// delivered with the kept reason kKeptNotADosName.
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
  bool touchable;  // a DOS name, and an attribute that may be opened
  std::uint32_t size;
  bool own;  // opened, and could be the run's own output
};
Entry Listed{};  // delivered last by the search
Entry Opened{};  // opened last
FileHandle OpenedHandle = -1;
std::uint32_t Removed = 0;  // the size of the file deleted last

constexpr std::uint8_t kNeverOpened = kAttrReadOnly | kAttrVolume | kAttrDirectory;

void ToText(const ShortString& text, char (&buffer)[256]) {
  std::memcpy(buffer, text.chars, text.Length());
  buffer[text.Length()] = '\0';
}

// The characters no DOS name holds, one bit each: the blank and the
// control characters, DEL, the lower-case letters, the wildcards, the path
// characters, the dot (but as the one between name and extension) and the
// others DOS refuses in a name.
constexpr std::uint32_t Bit(unsigned c) { return 1u << (c % 32); }
constexpr std::uint32_t Bits(unsigned first, unsigned last) {
  return first > last ? 0 : Bit(first) | Bits(first + 1, last);
}
constexpr std::uint32_t kNotInName[8] = {
    0xFFFFFFFFu,
    Bit(' ') | Bit('"') | Bit('*') | Bit('+') | Bit(',') | Bit('.') | Bit('/') | Bit(':') | Bit(';') | Bit('<') |
        Bit('=') | Bit('>') | Bit('?'),
    Bit('[') | Bit('\\') | Bit(']'),
    Bits('a', 'z') | Bit('|') | Bit(127),
    0, 0, 0, 0};

bool InName(char c) {
  auto b = static_cast<unsigned char>(c);
  return (kNotInName[b / 32] & Bit(b)) == 0;
}

// Whether a DOS directory could hold a name of these parts (the base
// before the dot, the extension after it; -1 where there is no dot), each
// of its characters one DOS takes in a name: one to eight characters, and
// an extension of one to three. What else a search hands over (DOSBox
// reads a full root directory on into the first data sector and gives what
// it finds there as entries) is no file of that directory, and whatever
// DOS did with it could hit another file's data.
bool DosFields(int base, int extension) {
  return base >= 1 && base <= 8 && (extension < 0 || (extension >= 1 && extension <= 3));
}

bool DotEntry(const char* c, int length) {
  return c[0] == '.' && (length == 1 || (length == 2 && c[1] == '.'));
}

bool MayTouch(const Entry& entry, const ShortString& name) {
  return entry.valid && entry.touchable && entry.name == name;
}

// The size of an open file, by a seek to its end; kept on an error.
std::uint32_t EndOf(std::uint16_t handle, std::uint32_t size) {
  Registers r;
  r.ax = 0x4202;
  r.bx = handle;
  CallDos(r);
  return r.carry ? size : static_cast<std::uint32_t>(r.dx) << 16 | r.ax;
}

void UseTransferArea() {
  Registers r;
  r.ax = 0x1A00;
  r.dx = Near(&Area);
  CallDos(r);
}

void Deliver(SearchRecord& record) {
  // One pass over the name as the search gave it: its length, its first
  // dot, and whether each other character is one DOS takes in a name (a
  // second dot is not).
  int length = 0;
  int dot = -1;
  bool clean = true;
  for (; length < 12; ++length) {
    const char c = Area.name[length];
    if (c == '\0') break;
    if (c == '.' && dot < 0) {
      dot = length;
    } else if (!InName(c)) {
      clean = false;
    }
  }
  // A name of 13 characters or more (with no end in the transfer area)
  // is no DOS name: only its first 12 are kept to show.
  const bool whole = Area.name[length] == '\0';
  // DOSBox's driver of FAT images gives a name without an extension with
  // the dot of its empty extension ("README."), where DOS gives "README";
  // both open the same entry. Without the dot the name is the one DOS
  // shows, and the one a mask of it matches. "." and ".." stay as they are,
  // and so does a name with another dot ("A.B."), which is no DOS name.
  if (length > 1 && dot == length - 1) {
    --length;
    dot = -1;
  }
  record.name.length = static_cast<std::uint8_t>(length);
  std::memcpy(record.name.chars, Area.name, length);
  record.attribute = Area.attribute;
  record.size = Area.size;
  // "." and ".." of a directory, and the volume label (whose name may hold
  // blanks), are never opened; any other entry is judged only with a name
  // DOS could have given it.
  const bool dots = (Area.attribute & kAttrDirectory) != 0 && length > 0 && DotEntry(Area.name, length);
  const bool label = (Area.attribute & kAttrVolume) != 0;
  const bool dosName = whole && clean && DosFields(dot < 0 ? length : dot, dot < 0 ? -1 : length - dot - 1);
  record.lookStatus = dots || label || dosName ? 0 : kKeptNotADosName;
  Listed.name = record.name;
  Listed.attribute = record.attribute;
  Listed.valid = true;
  Listed.touchable = dosName && !label && (record.attribute & kNeverOpened) == 0;
  Listed.size = Area.size;
}

// The date stamp of an open handle (5700h).
int ReadDosStamp(FileHandle handle, std::uint32_t& stamp) {
  Registers r;
  r.ax = 0x5700;
  r.bx = static_cast<std::uint16_t>(handle);
  CallDos(r);
  stamp = r.carry ? 0 : static_cast<std::uint32_t>(r.dx) << 16 | r.cx;
  return r.carry ? r.ax : 0;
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
  // The run's own files are looked at before the open, so that the file
  // opened shows all that was written to them.
  const bool ownFiles = OwnFilesHere();
  if (ownFiles) LookAtOwnFiles();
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
  Opened = Listed;
  OpenedHandle = opened;
  // A file that could be the run's own output (own_output.cpp) is judged
  // by its stamp and kept, said so, where its age would let it go; its
  // size is the open file's, which follows its writes where the search's
  // may not.
  std::uint32_t stamp = 0;
  Opened.own = ownFiles && (ReadDosStamp(opened, stamp) != 0 || MayBeOwnFile(stamp, EndOf(opened, Listed.size)));
  handle = opened;
  return 0;
}

int ReadStamp(FileHandle handle, std::uint32_t& stamp) {
  int status = ReadDosStamp(handle, stamp);
  if (status == 0 && Opened.valid && Opened.own && handle == OpenedHandle) return kKeptMayBeOwnOutput;
  return status;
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
  if (Opened.own) return kKeptMayBeOwnOutput;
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

// DOS refuses a deletion only for what the open refuses too (a read-only
// file; with file sharing loaded, one another program holds): what may be
// touched at all is all there is to foresee.
int CheckRemoveFile(const ShortString& name) { return MayTouch(Opened, name) ? 0 : kErrorAccessDenied; }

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
