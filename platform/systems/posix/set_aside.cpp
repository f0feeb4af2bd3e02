// A deletion with no moment open for a swap: the entry is first moved to a
// name of the directory that only this run uses (renameat2 with
// RENAME_NOREPLACE, atomic), what was moved is looked at there, and only
// the very file that was looked at last under its own name is unlinked;
// anything else is put back. It costs a rename and a look more than an
// unlink by name, so the host takes this way where a deletion waited for
// an answer (/P), when a swap has all the time it wants, and where others
// may be changing the directory (watch.cpp): once they were seen, or where
// it cannot be watched.
//
// A run ended between the move and the unlink (SIGKILL, a power cut)
// leaves that one file under the name ".agecut-PID" in the directory, as
// does a file put back whose name was taken again meanwhile.
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/systems/posix/errors.h"
#include "platform/systems/posix/freshness.h"
#include "platform/systems/posix/set_aside.h"

namespace {

char PrivateName[32];

// Whether the file system moves without replacing; NFS refuses the flag.
bool NoReplaceWorks = true;

// The same inode, untouched: the move itself changes the change time.
bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mode == b.st_mode && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Moves the entry to the private name, never over an entry there. Where
// the file system refuses RENAME_NOREPLACE, a plain rename once the name is
// seen free: only a run of the same process number could take it between.
int MoveAside(const char* name) {
  if (NoReplaceWorks) {
    KernelCalled();
    if (renameat2(AT_FDCWD, name, AT_FDCWD, SetAsideName(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return DosError(errno);
    NoReplaceWorks = false;
  }
  struct stat taken {};
  KernelCalled();
  if (fstatat(AT_FDCWD, SetAsideName(), &taken, AT_SYMLINK_NOFOLLOW) == 0) return kErrorGeneralFailure;
  if (errno != ENOENT) return DosError(errno);
  KernelCalled();
  return renameat(AT_FDCWD, name, AT_FDCWD, SetAsideName()) == 0 ? 0 : DosError(errno);
}

// Back under its name, unless that is taken again (then it stays under the
// private name). Without the flag a link, which fails on a taken name as
// the flag would, and the private name unlinked.
void PutBack(const char* name) {
  KernelCalled();
  if (NoReplaceWorks) {
    renameat2(AT_FDCWD, SetAsideName(), AT_FDCWD, name, RENAME_NOREPLACE);
  } else if (linkat(AT_FDCWD, SetAsideName(), AT_FDCWD, name, 0) == 0) {
    KernelCalled();
    unlinkat(AT_FDCWD, SetAsideName(), 0);
  }
}

}  // namespace

const char* SetAsideName() {
  if (PrivateName[0] == '\0') {
    std::snprintf(PrivateName, sizeof PrivateName, ".agecut-%ld", static_cast<long>(getpid()));
  }
  return PrivateName;
}

int DeleteSetAside(const char* name, const struct stat& looked) {
  if (int refused = MoveAside(name)) return refused;
  struct stat moved {};
  KernelCalled();
  bool same = fstatat(AT_FDCWD, SetAsideName(), &moved, AT_SYMLINK_NOFOLLOW) == 0 && SameInode(looked, moved);
  int status = kErrorGeneralFailure;  // not the file looked at
  if (same) {
    KernelCalled();
    if (unlinkat(AT_FDCWD, SetAsideName(), 0) == 0) return 0;
    status = DosError(errno);
  }
  PutBack(name);
  return status;
}
