// A deletion with no moment open for a swap: the entry is first moved to a
// name of the directory that only this run uses (renameat2 with
// RENAME_NOREPLACE, atomic), what was moved is looked at there, and only
// the very file that was looked at last under its own name is unlinked;
// anything else is put back. It costs a rename and a look more than an
// unlink by name, so the host takes this way only where a deletion waited
// for an answer (/P), when the swap has all the time it wants.
//
// A run ended between the move and the unlink (SIGKILL, a power cut)
// leaves that one file under the name ".agecut-PID" in the directory.
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/systems/posix/host.h"

namespace {

char PrivateName[32];

const char* Private() {
  if (PrivateName[0] == '\0') {
    std::snprintf(PrivateName, sizeof PrivateName, ".agecut-%ld", static_cast<long>(getpid()));
  }
  return PrivateName;
}

// The same inode, untouched: the move itself changes the change time.
bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mode == b.st_mode && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

int DeleteSetAside(const char* name, const struct stat& looked) {
  KernelCalled();
  if (renameat2(AT_FDCWD, name, AT_FDCWD, Private(), RENAME_NOREPLACE) != 0) {
    // A file system without the flag: the last look was directly before.
    if (errno == EINVAL || errno == ENOSYS) return unlinkat(AT_FDCWD, name, 0) == 0 ? 0 : DosError(errno);
    return DosError(errno);
  }
  struct stat moved {};
  KernelCalled();
  bool same = fstatat(AT_FDCWD, Private(), &moved, AT_SYMLINK_NOFOLLOW) == 0 && SameInode(looked, moved);
  int status = kErrorGeneralFailure;  // not the file looked at
  if (same) {
    KernelCalled();
    if (unlinkat(AT_FDCWD, Private(), 0) == 0) return 0;
    status = DosError(errno);
  }
  // Kept: back under its name, unless that is taken again (then it stays
  // under the private name).
  KernelCalled();
  renameat2(AT_FDCWD, Private(), AT_FDCWD, name, RENAME_NOREPLACE);
  return status;
}
