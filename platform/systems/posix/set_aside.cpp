// A deletion with no moment open for a swap: the entry is first moved to a
// private name of the directory (renameat2 with RENAME_NOREPLACE, atomic),
// what was moved is looked at there, and only the very file that was
// looked at last under its own name is unlinked; anything else is put
// back. It costs a rename and a look more than an unlink by name, so the
// host takes this way where a deletion waited for an answer (/P), when a
// swap has all the time it wants, and where others may be changing the
// directory (watch.cpp): once they were seen, or where it cannot be
// watched.
//
// The private name is the run's mark, ".agecut-PID-RANDOM", "-" and the
// entry's own name, so that what a run ended between the move and the
// unlink (SIGKILL, a power cut) leaves tells which file it was; a file
// put back whose name was taken again meanwhile stays so too. A taken
// private name is never a reason to refuse: the mark is chosen again.
//
// The move is used only where it can be undone exactly. Without
// RENAME_NOREPLACE (NFS, FUSE) the put-back needs a hard link, which fails
// on a taken name as the flag would; a file system with neither (fusefat,
// exfat-fuse) would leave a wrong file under the private name, or put it
// back over a file that took its name. There the first deletion finds it
// out, before anything is moved, and the caller deletes by name after a
// last look, as find does.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/systems/posix/errors.h"
#include "platform/systems/posix/freshness.h"
#include "platform/systems/posix/set_aside.h"

namespace {

constexpr int kMarkTries = 8;  // marks chosen before a taken name is a refusal
constexpr int kNameTaken = -2;

char Mark[32];
char Private[256];  // the entry's private name: the mark, "-", its name

// Whether the file system moves without replacing; NFS and FUSE refuse the
// flag. Without it, whether it makes hard links, found out once.
bool NoReplaceWorks = true;
bool LinksKnown = false;
bool Undoable = true;

// A new mark: the process number (the same at every run in a container)
// and 31 bits of chance in six letters and digits.
void ChooseMark() {
  unsigned chance = 0;
  KernelCalled();
  if (getrandom(&chance, sizeof chance, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof chance)) {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    chance = static_cast<unsigned>(now.tv_nsec) * 2654435761u ^ static_cast<unsigned>(now.tv_sec);
  }
  char letters[7];
  for (char& letter : letters) {
    letter = "0123456789abcdefghijklmnopqrstuvwxyz"[chance % 36];
    chance /= 36;
  }
  letters[6] = '\0';
  std::snprintf(Mark, sizeof Mark, ".agecut-%ld-%s", static_cast<long>(getpid()), letters);
}

// The private name for the entry name: as much of the name as fits a
// directory entry, never a part of a UTF-8 character.
const char* PrivateFor(const char* name) {
  std::size_t mark = std::strlen(SetAsideName());
  std::size_t room = 255 - mark - 1;
  std::size_t length = strnlen(name, room + 1);
  if (length > room) {
    length = room;
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
  }
  std::snprintf(Private, sizeof Private, "%s-%.*s", Mark, static_cast<int>(length), name);
  return Private;
}

// The same inode, untouched: the move itself changes the change time.
bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mode == b.st_mode && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Whether the file system makes hard links, tried once with a link of the
// entry itself at its private name, taken away again at once. 0 where it
// does, kSetAsideCannotUndo where it has none, kNameTaken, or the error.
int TryLinks(const char* name, const char* to) {
  KernelCalled();
  if (linkat(AT_FDCWD, name, AT_FDCWD, to, 0) != 0) {
    if (errno == EEXIST) return kNameTaken;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return DosError(errno);
    LinksKnown = true;
    Undoable = false;
    return kSetAsideCannotUndo;
  }
  LinksKnown = true;
  // A second name left would make the move below a rename onto the same
  // file, which does nothing: the entry would stay under its name. Where
  // it cannot be taken away (every unlink failing), the file keeps both
  // names and this deletion is refused.
  for (int tries = 0; tries < 2; ++tries) {
    KernelCalled();
    if (unlinkat(AT_FDCWD, to, 0) == 0) return 0;
  }
  return DosError(errno);
}

// Moves the entry to its private name, never over an entry there. Where
// the file system refuses RENAME_NOREPLACE, a plain rename once the name is
// seen free: only a run that chose the same mark could take it between.
int MoveAside(const char* name) {
  for (int tries = 0; tries < kMarkTries; ++tries) {
    const char* to = PrivateFor(name);
    if (NoReplaceWorks) {
      KernelCalled();
      if (renameat2(AT_FDCWD, name, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
      if (errno == EEXIST) {
        ChooseMark();
        continue;
      }
      if (errno != EINVAL && errno != ENOSYS) return DosError(errno);
      NoReplaceWorks = false;
    }
    if (!LinksKnown) {
      int links = TryLinks(name, to);
      if (links == kNameTaken) {
        ChooseMark();
        continue;
      }
      if (links != 0) return links;
    }
    if (!Undoable) return kSetAsideCannotUndo;
    struct stat taken {};
    KernelCalled();
    if (fstatat(AT_FDCWD, to, &taken, AT_SYMLINK_NOFOLLOW) == 0) {
      ChooseMark();
      continue;
    }
    if (errno != ENOENT) return DosError(errno);
    KernelCalled();
    return renameat(AT_FDCWD, name, AT_FDCWD, to) == 0 ? 0 : DosError(errno);
  }
  return kErrorGeneralFailure;
}

// Back under its name, unless that is taken again (then it stays under the
// private name). Without the flag a link, which fails on a taken name as
// the flag would, and the private name unlinked.
void PutBack(const char* name) {
  KernelCalled();
  if (NoReplaceWorks) {
    renameat2(AT_FDCWD, Private, AT_FDCWD, name, RENAME_NOREPLACE);
  } else if (linkat(AT_FDCWD, Private, AT_FDCWD, name, 0) == 0) {
    KernelCalled();
    unlinkat(AT_FDCWD, Private, 0);
  }
}

}  // namespace

const char* SetAsideName() {
  if (Mark[0] == '\0') ChooseMark();
  return Mark;
}

bool SetAsideUndoable() { return Undoable; }

bool IsSetAsideName(const char* name) {
  return std::strncmp(name, ".agecut-", 8) == 0 && name[8] >= '0' && name[8] <= '9';
}

int DeleteSetAside(const char* name, const struct stat& looked) {
  if (int refused = MoveAside(name)) return refused;
  struct stat moved {};
  KernelCalled();
  bool same = fstatat(AT_FDCWD, Private, &moved, AT_SYMLINK_NOFOLLOW) == 0 && SameInode(looked, moved);
  int status = kErrorGeneralFailure;  // not the file looked at
  if (same) {
    KernelCalled();
    if (unlinkat(AT_FDCWD, Private, 0) == 0) return 0;
    status = DosError(errno);
  }
  PutBack(name);
  return status;
}
