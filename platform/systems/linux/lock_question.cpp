// The per-file lock question: the file itself asked, just before its
// deletion, whether another process holds an exclusive lock on it. It sees
// locks of any pid namespace and, on network file systems, of other
// machines, where the kernel's list cannot (locks.cpp).
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "platform/systems/linux/errors.h"
#include "platform/systems/linux/kernel.h"
#include "platform/systems/linux/lock_question.h"

namespace {

// Asks the file itself, through a descriptor that reads nothing and cannot
// block: a write lease held elsewhere fails the open, an exclusive POSIX or
// OFD lock shows in a probe for a shared one, and an exclusive flock refuses
// a shared one (which is let go with the descriptor). Only a clear "not
// locked" gives 0: a step that fails in any other way leaves the file
// counted as held.
int AskTheFile(const char* name, struct stat& opened) {
  int fd = kernel::Open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == EWOULDBLOCK ? kErrorSharingViolation : DosError(errno);
  int status = kernel::DescriptorStatus(fd, opened);
  struct flock probe {};
  probe.l_type = F_RDLCK;
  probe.l_whence = SEEK_SET;
  if (status == 0) {
    int asked = kernel::LockControl(fd, F_OFD_GETLK, probe);
    if (asked != 0 && errno == EINVAL) asked = kernel::LockControl(fd, F_GETLK, probe);  // no OFD locks on this kernel
    if (asked != 0 || probe.l_type != F_UNLCK) status = kErrorSharingViolation;
  }
  // The shared flock, when it is granted, goes with the descriptor's close.
  if (status == 0 && kernel::Flock(fd, LOCK_SH | LOCK_NB) != 0) {
    status = errno == EWOULDBLOCK || errno == EINTR ? kErrorSharingViolation : DosError(errno);
  }
  kernel::Close(fd);
  return status;
}

}  // namespace

int AskedAboutLocks(const char* name, const struct stat& judged) {
  struct stat opened {};
  int status = AskTheFile(name, opened);
  // The descriptor must lead to the judged file itself (its content was
  // judged by the caller's own look).
  bool same = opened.st_dev == judged.st_dev && opened.st_ino == judged.st_ino &&
              (opened.st_mode & S_IFMT) == (judged.st_mode & S_IFMT);
  if (status == 0 && !same) status = kErrorGeneralFailure;  // not the judged file
  return status;
}
