// Opening, stamping and deleting files on the host.
//
// A file "opened" for reading and writing is judged from one lstat: a
// regular file, owner write bit on (read-only otherwise, also for root),
// readable and writable by the user's mode bits, and not under another
// process's exclusive lock. No entry of the directory is ever opened, so no
// device driver runs and no FIFO blocks. A deletion removes one directory
// entry by name, never following a link, never a directory, never ".", ".."
// or a path, and only while it is still the very file that was judged.
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/systems/posix/host.h"
#include "platform/platform.h"

namespace {

// The entry opened last: RemoveFile deletes it only while it is still the
// same file.
struct Judged {
  ShortString name;
  struct stat status;
  bool valid;
  Moment at;  // just before the look it was judged by
} Opened{};
bool OpenedHandleLive = false;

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

// Untouched since the first look: the change time catches a new file that
// reuses the inode number and was given the same last-write time.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT) &&
         a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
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
  if (const struct stat* listed = ListedStatus(name, Opened.at)) {
    Opened.status = *listed;
  } else {
    Opened.at = Now();
    if (fstatat(AT_FDCWD, path, &Opened.status, AT_SYMLINK_NOFOLLOW) != 0) return DosError(errno);
  }
  Opened.name = name;
  Opened.valid = false;
  const struct stat& status = Opened.status;
  if (!S_ISREG(status.st_mode)) return kErrorAccessDenied;
  if (!(status.st_mode & S_IWUSR)) return kErrorAccessDenied;
  if (!MayReadAndWrite(status, path)) return kErrorAccessDenied;
  if (IsOwnStandardFile(status)) return kErrorAccessDenied;
  if (ListedAsLocked(status)) return kErrorSharingViolation;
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
  CheckBreak();
  // A reader that went away cannot be told of this deletion: end first.
  EndIfReaderGone();
  HoldBreakUntilLineEnd();
  if (!IsBareName(name)) return name.Empty() ? kErrorFileNotFound : kErrorAccessDenied;
  char path[256];
  ToCString(name, path);
  // The file that was judged must still be the one under this name: not
  // replaced by another file, a directory or a link since, nor written to.
  // Judged a moment ago (the silent sweep), the first look still holds.
  bool judged = Opened.valid && Opened.name == name;
  struct stat status {};
  if (judged && Fresh(Opened.at)) {
    status = Opened.status;
  } else {
    if (fstatat(AT_FDCWD, path, &status, AT_SYMLINK_NOFOLLOW) != 0) return DosError(errno);
    if (judged && !SameFile(Opened.status, status)) return kErrorAccessDenied;
  }
  if (S_ISDIR(status.st_mode)) return kErrorAccessDenied;
  if (!S_ISLNK(status.st_mode) && !(status.st_mode & S_IWUSR)) return kErrorAccessDenied;
  if (S_ISREG(status.st_mode)) {
    if (IsOwnStandardFile(status)) return kErrorAccessDenied;
    if (int locked = LockedNow(path, status)) return locked;
  }
  if (unlinkat(AT_FDCWD, path, 0) != 0) return DosError(errno);
  if (judged) Opened.valid = false;  // a later file of that name is judged anew
  return 0;
}

ShortString DriveDirectory(std::uint8_t drive) {
  // The host's current directory is the root of drive C:, the only drive.
  return drive == 0 || drive == 3 ? ShortString("C:\\") : ShortString();
}
