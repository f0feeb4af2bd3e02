// The directory search on the host. Only the root of the current drive maps
// to a host directory: the one that was current at start. The directory is
// read ahead a stretch at a time, as much as 128 KiB of entries hold (some
// thousands; constant memory at any directory size), and each stretch is
// delivered in the order of its inode numbers, as find does: deleting in
// that order walks the file system's inode tables forwards instead of at
// random. Each entry is looked at once with lstat as it is delivered, not
// when its stretch is read, so that the look stays the last call before
// the entry's deletion; that look also serves the open that follows. An
// entry whose look fails is delivered all the same, with the reason,
// unless it has gone (ENOENT); an interrupted look is taken again. A
// directory that fails while it is read delivers the entries read before
// the failure, then the failure.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/personas/persona.h"
#include "platform/shared/break_gate.h"
#include "platform/systems/linux/errors.h"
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

// One stretch of the directory and the order it is delivered in.
constexpr int kStretchBytes = 131072;
constexpr int kLargestEntry = 280;  // a directory entry of a 255-byte name
constexpr int kSmallestEntry = 24;
alignas(8) char DirectoryBuffer[kStretchBytes];
struct Slot {
  std::uint64_t inode;
  std::uint32_t at;  // where the entry is in DirectoryBuffer
};
Slot Order[kStretchBytes / kSmallestEntry];
int OrderCount = 0;
int OrderPosition = 0;
bool DirectoryEnded = false;  // nothing more to read after this stretch
int EndStatus = 0;            // and what the search gives then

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

// Reads the next stretch of the directory and puts it in inode order. A
// read that fails ends the directory after what was read before it.
void ReadStretch() {
  int length = 0;
  OrderCount = OrderPosition = 0;
  while (!DirectoryEnded && kStretchBytes - length >= kLargestEntry) {
    long got = kernel::DirectoryRead(SearchDirectory, DirectoryBuffer + length,
                                     static_cast<std::size_t>(kStretchBytes - length));
    if (got <= 0) {
      // A directory that fails while it is read is not one that has ended;
      // one removed since it was opened (ENOENT) has no entries left.
      EndStatus = got == 0 || errno == ENOENT ? kErrorNoMoreFiles : DosError(errno);
      DirectoryEnded = true;
      break;
    }
    for (int at = length; at < length + got;) {
      auto* entry = reinterpret_cast<LinuxDirent64*>(DirectoryBuffer + at);
      Order[OrderCount++] = Slot{entry->d_ino, static_cast<std::uint32_t>(at)};
      at += entry->d_reclen;
    }
    length += static_cast<int>(got);
  }
  std::sort(Order, Order + OrderCount, [](const Slot& a, const Slot& b) { return a.inode < b.inode; });
}

// The next entry the mask lets through, 18 at the end of the directory, or
// another error number when it could not be read on.
int NextEntry(SearchRecord& record) {
  for (;;) {
    if (OrderPosition >= OrderCount) {
      if (!DirectoryEnded) ReadStretch();
      if (OrderPosition >= OrderCount) {
        int status = EndStatus;
        if (!SearchHeldUntilEnd()) CloseSearch(record);
        return status;
      }
    }
    auto* entry = reinterpret_cast<LinuxDirent64*>(DirectoryBuffer + Order[OrderPosition++].at);
    const char* name = entry->d_name;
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

// ---- Operations of platform.h ---------------------------------------------

int SearchFirst(const ShortString& pattern, std::uint8_t mask, SearchRecord& record) {
  BreakAtSearchStep();
  CloseSearch(record);
  EndIfOwnFilesUnknown();
  if (!NamesStartDirectory(pattern)) return kErrorPathNotFound;
  SearchDirectory = kernel::Open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (SearchDirectory < 0) return DosError(errno);
  SearchAttributeMask = mask;
  OrderCount = OrderPosition = 0;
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
