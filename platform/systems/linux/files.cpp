// Opening, stamping and deleting files on the host.
//
// A file "opened" for reading and writing is judged from one lstat: a
// regular file, owner write bit on (read-only otherwise, also for root),
// readable and writable by the user (ACLs included); another process's
// exclusive lock is looked for just before the deletion (locks.cpp), and
// keeps the file with its deletion refused. No entry of the directory is ever opened, so no
// device driver runs and no FIFO blocks. A deletion removes one directory
// entry by name, never following a link, never a directory, never ".", ".."
// or a path, and only while it is still the very file that was judged: the
// look that says so is the last call of the kernel before the unlink, and
// that unlink by name is taken only while no other process has been seen
// changing the directory (watch.cpp); otherwise the entry is set aside,
// checked and unlinked (set_aside.cpp) wherever the file system can undo
// that move, and unlinked by name where it cannot. Only a name exchanged
// between the look and the unlink before any change of others could be
// seen (at most the one file being deleted then), or at any file where no
// move can be undone, goes unseen; rm and find leave that moment open at
// every file. An entry under a private name of the set-aside is what an
// interrupted run left: kept, whatever its age.
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shared/break_gate.h"
#include "platform/systems/linux/access.h"
#include "platform/systems/linux/errors.h"
#include "platform/systems/linux/freshness.h"
#include "platform/systems/linux/kernel.h"
#include "platform/systems/linux/local_time.h"
#include "platform/systems/linux/locks.h"
#include "platform/systems/linux/output.h"
#include "platform/systems/linux/process.h"
#include "platform/systems/linux/search.h"
#include "platform/systems/linux/set_aside.h"
#include "platform/systems/linux/watch.h"
#include "platform/platform.h"

namespace {

// The entry opened last: RemoveFile deletes it only while it is still the
// same file.
struct Judged {
  ShortString name;
  struct stat status;
  bool valid;
  unsigned lookedAt;  // KernelCallCount just after the look it was judged by
  unsigned keyReads;  // KeyReadCount then
} Opened{};
bool OpenedHandleLive = false;
std::uint64_t Removed = 0;  // the size of the file deleted last

OffsetCache FileHour;

// A bare name of the current directory; never ".", ".." or a path.
bool IsBareName(const ShortString& name) {
  if (name.Empty()) return false;
  if (name == "." || name == "..") return false;
  for (int i = 1; i <= name.Length(); ++i) {
    if (name.At(i) == '/' || name.At(i) == '\0') return false;
  }
  return true;
}

void ToCString(const ShortString& text, char (&buffer)[256]) {
  std::memcpy(buffer, text.chars, text.Length());
  buffer[text.Length()] = '\0';
}

// The path of a name a deletion may take: 0, or its refusal (an empty name
// is missing, a path or "." and ".." are refused).
int BarePath(const ShortString& name, char (&path)[256]) {
  if (!IsBareName(name)) return name.Empty() ? kErrorFileNotFound : kErrorAccessDenied;
  ToCString(name, path);
  return 0;
}

// Whether name is the file judged last by OpenExisting, and still valid.
bool IsJudged(const ShortString& name) { return Opened.valid && Opened.name == name; }

// The look a deletion starts from: the one the file was judged by (judged:
// IsJudged of its name), else a look of its own, with KernelCallCount after
// it. 0 or the error.
int FirstLook(bool judged, const char* path, struct stat& first, unsigned& lookedAt) {
  if (judged) {
    first = Opened.status;
    lookedAt = Opened.lookedAt;
    return 0;
  }
  if (int refused = kernel::LookAt(AT_FDCWD, path, first)) return refused;
  lookedAt = KernelCallCount();
  return 0;
}

// What a deletion refuses by the entry's own look: a directory, a file
// without its owner write bit (a link has no bits of its own), the run's
// own standard input, output or error.
int RefusedByItsLook(const struct stat& status) {
  if (S_ISDIR(status.st_mode)) return kErrorAccessDenied;
  if (!S_ISLNK(status.st_mode) && !(status.st_mode & S_IWUSR)) return kErrorAccessDenied;
  if (S_ISREG(status.st_mode) && IsOwnStandardFile(status)) return kErrorAccessDenied;
  return 0;
}

// Untouched since the first look: the change time catches a new file that
// reuses the inode number and was given the same last-write time.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT) &&
         a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The look that decides, the last call of the kernel before the unlink:
// the file is looked at again unless the look it was judged by still is.
// 0, an error number, or general failure for a file that is not the one
// judged any more.
int LookLast(const char* path, const struct stat& first, unsigned lookedAt, struct stat& status) {
  if (KernelCallCount() == lookedAt) return 0;
  if (int refused = kernel::LookAt(AT_FDCWD, path, status)) return refused;
  // Not the file judged: kept, with no reason the system gave.
  return SameFile(first, status) ? 0 : kErrorGeneralFailure;
}

// The unlink of the entry last looked at as status: by name where the
// sweep leaves no moment open for a swap (fast, and nothing of others has
// arrived since) or where a move aside could not be undone exactly (then
// after one more last look, as find's deletion goes); else set aside.
int Unlinked(const char* path, const struct stat& first, bool fast, struct stat& status) {
  unsigned lastLook = KernelCallCount();
  bool byName = (fast && NothingArrived()) || !SetAsideUndoable();
  int refused = byName ? kSetAsideCannotUndo : DeleteSetAside(path, status);
  if (refused != kSetAsideCannotUndo) return refused;
  if (int changed = LookLast(path, first, lastLook, status)) return changed;
  return kernel::Unlink(path);
}

// FAT packed local time; before 1980 counts as its first moment, after 2107
// as the last one a stamp can hold.
std::uint32_t PackStamp(time_t when) {
  HostLocalTime local = LocalFields(when, FileHour);
  int year = local.year;
  if (year < 1980) return (1u << 21) | (1u << 16);
  if (year > 2107) {
    return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
  }
  return (static_cast<std::uint32_t>(year - 1980) << 25) | (static_cast<std::uint32_t>(local.month) << 21) |
         (static_cast<std::uint32_t>(local.day) << 16) | (static_cast<std::uint32_t>(local.hour) << 11) |
         (static_cast<std::uint32_t>(local.minute) << 5) | static_cast<std::uint32_t>(local.second / 2);
}

}  // namespace

// ---- Operations of platform.h ---------------------------------------------

int OpenExisting(const ShortString& name, FileHandle& handle) {
  if (!IsBareName(name)) return kErrorFileNotFound;
  char path[256];
  ToCString(name, path);
  if (const struct stat* listed = ListedStatus(name, Opened.lookedAt)) {
    Opened.status = *listed;
  } else {
    if (int refused = kernel::LookAt(AT_FDCWD, path, Opened.status)) return refused;
    Opened.lookedAt = KernelCallCount();
  }
  Opened.name = name;
  Opened.keyReads = KeyReadCount();
  Opened.valid = false;
  const struct stat& status = Opened.status;
  if (IsSetAsideName(path) && !S_ISDIR(status.st_mode)) return kKeptLeftOver;
  if (!S_ISREG(status.st_mode)) return kErrorAccessDenied;
  if (!(status.st_mode & S_IWUSR)) return kErrorAccessDenied;
  if (!MayReadAndWrite(status, path)) return kErrorAccessDenied;
  if (IsOwnStandardFile(status)) return kErrorAccessDenied;
  Opened.valid = true;
  OpenedHandleLive = true;
  handle = 1;
  return 0;
}

int ReadStamp(FileHandle handle, std::uint32_t& stamp) {
  stamp = 0;
  if (handle != 1 || !OpenedHandleLive) return kErrorInvalidHandle;
  stamp = PackStamp(Opened.status.st_mtim.tv_sec);
  return 0;
}

// Nothing was opened, so nothing can fail to close; an unknown handle has
// nothing to release.
void CloseFile(FileHandle) { OpenedHandleLive = false; }

int RemoveFile(const ShortString& name) {
  BreakAtDeletion();
  // A reader that went away cannot be told of this deletion: end first.
  EndIfReaderGone();
  char path[256];
  if (int refused = BarePath(name, path)) return refused;
  if (IsSetAsideName(path)) return kKeptLeftOver;
  // The file that was judged must still be the one under this name: not
  // replaced by another file, a directory or a link since, nor written to.
  bool judged = IsJudged(name);
  struct stat first {};
  unsigned lookedAt = 0;
  if (int refused = FirstLook(judged, path, first, lookedAt)) return refused;
  // Whatever else has to be asked of the kernel is asked first, so that the
  // look that decides is the last call before the unlink.
  if (S_ISREG(first.st_mode)) {
    if (int locked = LockedNow(path, first)) return locked;
  }
  // A deletion that waited for an answer, or one in a directory not known
  // to be left alone by others, leaves no moment open at all.
  bool waited = judged && KeyReadCount() != Opened.keyReads;
  bool fast = !waited && OthersQuiet();
  struct stat status = first;
  if (int changed = LookLast(path, first, lookedAt, status)) return changed;
  if (int refused = RefusedByItsLook(status)) return refused;
  if (int refused = Unlinked(path, first, fast, status)) return refused;
  Removed = static_cast<std::uint64_t>(status.st_size);
  if (judged) Opened.valid = false;  // a later file of that name is judged anew
  return 0;
}

// The checks of RemoveFile, in its order, on the file judged last (or a
// look of its own), and then what the kernel would refuse the unlink or the
// move aside for; nothing is changed.
int CheckRemoveFile(const ShortString& name) {
  char path[256];
  if (int refused = BarePath(name, path)) return refused;
  struct stat status {};
  unsigned lookedAt = 0;
  if (int refused = FirstLook(IsJudged(name), path, status, lookedAt)) return refused;
  if (S_ISREG(status.st_mode)) {
    if (int locked = LockedNow(path, status)) return locked;
  }
  if (int refused = RefusedByItsLook(status)) return refused;
  return RemovalRefusal(path, status);
}

std::uint64_t RemovedSize() { return Removed; }

ShortString DriveDirectory(std::uint8_t drive) {
  // The host's current directory is the root of drive C:, the only drive.
  return drive == 0 || drive == 3 ? ShortString("C:\\") : ShortString();
}
