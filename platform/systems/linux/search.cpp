// The directory search on the host. Only the root of the current drive maps
// to a host directory: the one that was current at start. The directory is
// read into a window of its entries, as many as 8 MiB hold (some 400,000
// short names), each kept as its inode number and name only, and the window
// is delivered in the order of its inode numbers, as find does: deleting in
// that order walks the file system's inode tables forwards instead of at
// random, and a window this large lets consecutive deletions share inode
// table blocks on a large directory. The window is a static block whose
// pages take memory only as they are filled, so a small directory costs
// little: names fill it from the bottom, their slots from the top. Each
// entry is looked at once with lstat as it is delivered, not when it is
// read, so that the look stays the last call before the entry's deletion;
// that look also serves the open that follows. An entry whose look fails is
// delivered all the same, with the reason, unless it has gone (ENOENT); an
// interrupted look is taken again. A directory that fails while it is read
// delivers the entries read before the failure, then the failure.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/personas/persona.h"
#include "platform/shared/break_gate.h"
#include "platform/systems/linux/errors.h"
#include "platform/systems/linux/file_system.h"
#include "platform/systems/linux/kernel.h"
#include "platform/systems/linux/process.h"
#include "platform/systems/linux/search.h"
#include "platform/platform.h"

namespace {

int SearchDirectory = -1;
std::uint8_t SearchAttributeMask = 0;

struct LinuxDirent64 {
  std::uint64_t d_ino;
  std::int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

// The directory is read a few KiB at a time into ReadBuffer, and each
// entry is copied from there into the window.
constexpr int kReadBytes = 8192;
alignas(8) char ReadBuffer[kReadBytes];
int ReadLength = 0;
int ReadAt = 0;
bool DirectoryEnded = false;  // nothing more to read into ReadBuffer
int EndStatus = 0;            // and what the search gives then

// The window: the names with their terminating zero from the bottom, and
// from the top a slot of 8 bytes for each: the inode number above the
// name's place in the window, so that slots sort by inode number (by its
// low 41 bits, which every inode number of the usual file systems fits; a
// larger one only sorts less well). A window is full when the next entry
// might not fit in WindowBytes: on a file system in memory (tmpfs, ramfs)
// no inode table is written back, and a large window only lets the
// entries' cached state go cold between their read and their deletion
// (a million files took 1.2 to 1.7 times as long), so there the window
// is kept to 128 KiB.
constexpr int kPlaceBits = 23;
constexpr std::size_t kWindowBytes = std::size_t{1} << kPlaceBits;
constexpr std::size_t kWindowSlots = kWindowBytes / sizeof(std::uint64_t);
constexpr std::size_t kMemoryWindowBytes = 131072;
constexpr std::size_t kLongestName = 255;
std::size_t WindowBytes = kWindowBytes;
std::uint64_t Window[kWindowSlots];
std::size_t SlotCount = 0;       // the window's entries: its last slots
std::size_t NamesUsed = 0;       // bytes of names at its bottom
std::size_t WindowPosition = 0;  // entries of the window delivered

char* WindowNames() { return reinterpret_cast<char*>(Window); }
std::uint64_t* WindowSlotsBegin() { return Window + kWindowSlots - SlotCount; }
const char* SlotName(std::uint64_t slot) {
  return WindowNames() + (slot & ((std::uint64_t{1} << kPlaceBits) - 1));
}

// The entry the search delivered last, with its lstat.
struct Listed {
  ShortString name;
  struct stat status;
  unsigned lookedAt;  // KernelCallCount just after the lstat
  bool valid;
} Last{};


void CloseSearch(SearchRecord& record) {
  if (SearchDirectory >= 0) kernel::Close(SearchDirectory);
  SearchDirectory = -1;
  record.handle = -1;
  Last.valid = false;
}

bool NamesStartDirectory(const ShortString& pattern) {
  int position = 1;
  if (pattern.Length() >= 2 && pattern.At(2) == ':') {
    if (UpperChar(pattern.At(1)) != 'C') return false;
    position = 3;
  }
  if (pattern.At(position) == '\\') ++position;
  return Copy(pattern, position, kShortStringCapacity) == "*.*";
}

// Refills ReadBuffer from the directory. A read that fails ends the
// directory after what was read before it.
void ReadDirectory() {
  ReadAt = ReadLength = 0;
  while (!DirectoryEnded) {
    long got = kernel::DirectoryRead(SearchDirectory, ReadBuffer, static_cast<std::size_t>(kReadBytes));
    if (got <= 0) {
      // A directory that fails while it is read is not one that has ended;
      // one removed since it was opened (ENOENT) has no entries left.
      EndStatus = got == 0 || errno == ENOENT ? kErrorNoMoreFiles : DosError(errno);
      DirectoryEnded = true;
      return;
    }
    ReadLength = static_cast<int>(got);
    return;
  }
}

bool MoreToRead() { return ReadAt < ReadLength || !DirectoryEnded; }

// Fills the window with the next entries of the directory, as many as fit,
// and puts them in inode order.
void FillWindow() {
  SlotCount = NamesUsed = WindowPosition = 0;
  while (NamesUsed + kLongestName + 1 + (SlotCount + 1) * sizeof(std::uint64_t) <= WindowBytes) {
    if (ReadAt >= ReadLength) {
      if (DirectoryEnded) break;
      ReadDirectory();
      continue;
    }
    auto* entry = reinterpret_cast<LinuxDirent64*>(ReadBuffer + ReadAt);
    ReadAt += entry->d_reclen;
    std::size_t length = strnlen(entry->d_name, kLongestName);
    std::memcpy(WindowNames() + NamesUsed, entry->d_name, length);
    WindowNames()[NamesUsed + length] = '\0';
    ++SlotCount;
    *WindowSlotsBegin() = (std::uint64_t{entry->d_ino} << kPlaceBits) | NamesUsed;
    NamesUsed += length + 1;
  }
  std::sort(WindowSlotsBegin(), Window + kWindowSlots);
}

// The next entry the mask lets through, 18 at the end of the directory, or
// another error number when it could not be read on.
int NextEntry(SearchRecord& record) {
  for (;;) {
    if (WindowPosition >= SlotCount) {
      if (MoreToRead()) FillWindow();
      if (WindowPosition >= SlotCount) {
        int status = EndStatus;
        if (!SearchHeldUntilEnd()) CloseSearch(record);
        return status;
      }
    }
    const char* name = SlotName(WindowSlotsBegin()[WindowPosition++]);
    std::uint8_t attribute = 0;
    std::uint64_t size = 0;
    int lookStatus = 0;
    Last.valid = false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
      attribute = kAttrDirectory;
    } else {
      int looked = kernel::LookAt(SearchDirectory, name, Last.status);
      // An entry that is gone by now (removed since the listing) is skipped;
      // one that could not be looked at is delivered with the reason.
      if (looked == kErrorFileNotFound) continue;
      attribute = kAttrArchive;
      if (looked != 0) {
        lookStatus = looked;
      } else {
        Last.lookedAt = KernelCallCount();
        if (S_ISDIR(Last.status.st_mode)) attribute = kAttrDirectory;
        if (!(Last.status.st_mode & S_IWUSR)) attribute |= kAttrReadOnly;
        Last.name = ShortString(name);
        Last.valid = true;
        size = static_cast<std::uint64_t>(Last.status.st_size);
      }
      if (name[0] == '.') attribute |= kAttrHidden;
    }
    constexpr std::uint8_t kMasked = kAttrHidden | kAttrSystem | kAttrDirectory;
    if ((attribute & kMasked & ~SearchAttributeMask) != 0) continue;
    record.name = ShortString(name);
    record.attribute = attribute;
    record.size = size;
    record.lookStatus = lookStatus;
    return 0;
  }
}

}  // namespace

const struct stat* ListedStatus(const ShortString& name, unsigned& lookedAt) {
  if (!Last.valid || !(Last.name == name)) return nullptr;
  lookedAt = Last.lookedAt;
  return &Last.status;
}

long EntriesToCome() {
  if (SearchDirectory < 0 || MoreToRead()) return kEntriesUnknown;
  return static_cast<long>(SlotCount - WindowPosition);
}

// ---- Operations of platform.h ---------------------------------------------

int SearchFirst(const ShortString& pattern, std::uint8_t mask, SearchRecord& record) {
  BreakAtSearchStep();
  CloseSearch(record);
  EndIfOwnFilesUnknown();
  if (!NamesStartDirectory(pattern)) return kErrorPathNotFound;
  SearchDirectory = kernel::Open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (SearchDirectory < 0) return DosError(errno);
  SearchAttributeMask = mask;
  WindowBytes = DirectoryKind().inMemory ? kMemoryWindowBytes : kWindowBytes;
  SlotCount = NamesUsed = WindowPosition = 0;
  ReadAt = ReadLength = 0;
  DirectoryEnded = false;
  EndStatus = kErrorNoMoreFiles;
  record.handle = SearchDirectory;
  return NextEntry(record);
}

int SearchNext(SearchRecord& record) {
  BreakAtSearchStep();
  if (SearchDirectory < 0 || record.handle != SearchDirectory) return kErrorNoMoreFiles;
  return NextEntry(record);
}

void SearchEnd(SearchRecord& record) {
  if (SearchHeldUntilEnd()) CloseSearch(record);
}
