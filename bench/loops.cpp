// The benchmark's plain loops, run in the current directory; the exit
// status is 0 when the directory could be read to its end.
//
//   agecut_loops --plain    getdents64, fstatat and unlinkat of every regular
//                           file older than 30 days, in the directory's own
//                           order: the least any program doing this job must
//                           call
//   agecut_loops --asking   the calls agecut makes where it asks each file
//                           about locks (a pid namespace of its own), in its
//                           order and no others: the entries read 8 KiB at a
//                           time into agecut's window and taken in inode
//                           order; for each an lstat, and for an old file
//                           open, fstat, fcntl(F_OFD_GETLK),
//                           flock(LOCK_SH|LOCK_NB), close, lstat again and
//                           unlinkat, the directory watched from the first
//                           deletion on as agecut watches it (agecut
//                           watches only a sweep of 200 entries and more,
//                           and sets each deletion of a smaller one aside:
//                           the benchmark's sizes start at 1,000)
//
// A program of its own, apart from the benchmark's, so that it loads no
// more than agecut does (the C library alone) and starts as quickly.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

time_t Cutoff() { return time(nullptr) - 30L * 86400; }

// The window of agecut's search (search.cpp): names from the bottom, from
// the top a slot of the inode number above the name's place, sorted; 8 MiB,
// or 128 KiB on a file system in memory; read 8 KiB at a time.
constexpr int kPlaceBits = 23;
constexpr std::size_t kWindowBytes = std::size_t{1} << kPlaceBits;
constexpr std::size_t kWindowSlots = kWindowBytes / sizeof(std::uint64_t);
constexpr std::size_t kMemoryWindowBytes = 131072;
constexpr std::size_t kLongestName = 255;
std::uint64_t Window[kWindowSlots];

struct Dirent64 {
  std::uint64_t d_ino;
  std::int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

volatile sig_atomic_t Arrived = 0;
void OnEvent(int) { Arrived = 1; }

// agecut's watch on the directory (watch.cpp), begun at the first deletion.
void BeginWatch() {
  struct sigaction action {};
  action.sa_handler = OnEvent;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGIO);
  sigaction(SIGIO, &action, nullptr);
  sigprocmask(SIG_UNBLOCK, &signals, nullptr);
  int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  fcntl(watch, F_SETOWN, getpid());
  fcntl(watch, F_SETFL, fcntl(watch, F_GETFL) | O_ASYNC);
  inotify_add_watch(watch, ".", IN_CREATE | IN_MOVED_TO | IN_ATTRIB | IN_ONLYDIR);
}

// One old file as agecut deletes it where it asks the file about locks.
void AskAndUnlink(const char* name) {
  int fd = open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {};
  struct flock probe {};
  probe.l_type = F_RDLCK;
  probe.l_whence = SEEK_SET;
  bool clear = fstat(fd, &opened) == 0 && fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type == F_UNLCK &&
               flock(fd, LOCK_SH | LOCK_NB) == 0;
  close(fd);
  if (!clear) return;
  static bool watched = false;
  if (!watched) BeginWatch();
  watched = true;
  struct stat last {};
  if (fstatat(AT_FDCWD, name, &last, AT_SYMLINK_NOFOLLOW) == 0) unlinkat(AT_FDCWD, name, 0);
}

int PlainLoop() {
  int dirfd = open(".", O_RDONLY | O_DIRECTORY);
  if (dirfd < 0) return 1;
  alignas(8) static char buffer[32768];
  const time_t cutoff = Cutoff();
  for (;;) {
    long got = syscall(SYS_getdents64, dirfd, buffer, sizeof buffer);
    if (got <= 0) return got == 0 ? 0 : 1;
    for (long at = 0; at < got;) {
      auto* entry = reinterpret_cast<struct dirent64*>(buffer + at);
      at += entry->d_reclen;
      struct stat status {};
      if (fstatat(dirfd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISREG(status.st_mode) && status.st_mtime < cutoff) unlinkat(dirfd, entry->d_name, 0);
    }
  }
}

int AskingLoop() {
  int dirfd = open(".", O_RDONLY | O_CLOEXEC | O_DIRECTORY);
  if (dirfd < 0) return 1;
  struct statfs kind {};
  if (statfs(".", &kind) != 0) return 1;
  bool inMemory = kind.f_type == TMPFS_MAGIC || kind.f_type == RAMFS_MAGIC;
  const std::size_t windowBytes = inMemory ? kMemoryWindowBytes : kWindowBytes;
  char* names = reinterpret_cast<char*>(Window);
  alignas(8) static char buffer[8192];
  long got = 0, at = 0;
  bool ended = false;
  const time_t cutoff = Cutoff();
  while (!ended || at < got) {
    std::size_t slots = 0, used = 0;
    while (used + kLongestName + 1 + (slots + 1) * sizeof(std::uint64_t) <= windowBytes) {
      if (at >= got) {
        if (ended) break;
        got = syscall(SYS_getdents64, dirfd, buffer, sizeof buffer);
        at = 0;
        if (got <= 0) {
          if (got < 0) return 1;
          ended = true;
        }
        continue;
      }
      auto* entry = reinterpret_cast<Dirent64*>(buffer + at);
      at += entry->d_reclen;
      std::size_t length = strnlen(entry->d_name, kLongestName);
      std::memcpy(names + used, entry->d_name, length);
      names[used + length] = '\0';
      ++slots;
      Window[kWindowSlots - slots] = (std::uint64_t{entry->d_ino} << kPlaceBits) | used;
      used += length + 1;
    }
    std::uint64_t* first = Window + kWindowSlots - slots;
    std::sort(first, Window + kWindowSlots);
    for (std::uint64_t* slot = first; slot < Window + kWindowSlots; ++slot) {
      const char* name = names + (*slot & ((std::uint64_t{1} << kPlaceBits) - 1));
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      struct stat status {};
      if (fstatat(dirfd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISREG(status.st_mode) && status.st_mtime < cutoff) AskAndUnlink(name);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--plain") == 0) return PlainLoop();
  if (argc == 2 && std::strcmp(argv[1], "--asking") == 0) return AskingLoop();
  std::fputs("usage: agecut_loops --plain | --asking\n", stderr);
  return 2;
}
