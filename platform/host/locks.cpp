// Locks held by other processes, from the kernel's list of every lock.
//
// The list is read at the first question and again when it is no longer
// fresh, so a lock taken during a prompt is seen before the deletion; a lock
// taken in the last few milliseconds before an unlink is not (the same holds
// of every check of this kind, and of a file opened after the check).
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/host/host.h"

namespace {

struct LockKey {
  unsigned major, minor;
  unsigned long long inode;
};
constexpr int kLockCapacity = 1024;
LockKey Locks[kLockCapacity];
int LockCount = 0;
bool LocksOverflowed = false;  // more than fit: look each question up afresh
bool LocksRead = false;
Moment LocksReadAt;

// Calls visit for each exclusive lock held (not awaited) in /proc/locks.
// Where /proc is not mounted no lock can be seen, and none is assumed.
template <typename Visit>
void ForEachExclusiveLock(Visit visit) {
  int fd = open("/proc/locks", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  static char buffer[16384];
  char line[256];
  int lineLength = 0;
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      if (buffer[i] != '\n') {
        if (lineLength < static_cast<int>(sizeof line) - 1) line[lineLength++] = buffer[i];
        continue;
      }
      line[lineLength] = '\0';
      lineLength = 0;
      // "N: TYPE MODE ACCESS PID MAJ:MIN:INODE START END"; waiters have "->".
      char type[16], mode[16], access[16];
      unsigned major = 0, minor = 0;
      unsigned long long inode = 0;
      long pid = 0;
      const char* fields = std::strchr(line, ':');
      if (fields == nullptr || std::strstr(line, "->") != nullptr) continue;
      if (std::sscanf(fields + 1, "%15s %15s %15s %ld %x:%x:%llu", type, mode, access, &pid, &major, &minor,
                      &inode) != 7) {
        continue;
      }
      if (std::strcmp(access, "WRITE") == 0 && pid != getpid()) visit(LockKey{major, minor, inode});
    }
  }
  close(fd);
}

bool SameLock(const LockKey& a, const LockKey& b) {
  return a.major == b.major && a.minor == b.minor && a.inode == b.inode;
}

void ReadLockList() {
  LockCount = 0;
  LocksOverflowed = false;
  ForEachExclusiveLock([](const LockKey& key) {
    if (LockCount < kLockCapacity) {
      Locks[LockCount++] = key;
    } else {
      LocksOverflowed = true;
    }
  });
  LocksRead = true;
  LocksReadAt = Now();
}

}  // namespace

bool HeldByOther(const struct stat& status) {
  if (!LocksRead || !Fresh(LocksReadAt)) ReadLockList();
  LockKey key{major(status.st_dev), minor(status.st_dev), static_cast<unsigned long long>(status.st_ino)};
  if (LocksOverflowed) {
    bool held = false;
    ForEachExclusiveLock([&](const LockKey& lock) { held = held || SameLock(lock, key); });
    return held;
  }
  for (int i = 0; i < LockCount; ++i) {
    if (SameLock(Locks[i], key)) return true;
  }
  return false;
}
