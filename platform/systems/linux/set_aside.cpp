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
#include <sys/stat.h>

#include "platform/systems/linux/errors.h"
#include "platform/systems/linux/kernel.h"
#include "platform/systems/linux/set_aside.h"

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
  if (kernel::Random(&chance, sizeof chance) != static_cast<long>(sizeof chance)) {
    struct timespec now {};
    kernel::ClockTime(now);
    chance = static_cast<unsigned>(now.tv_nsec) * 2654435761u ^ static_cast<unsigned>(now.tv_sec);
  }
  char letters[7];
  for (char& letter : letters) {
    letter = "0123456789abcdefghijklmnopqrstuvwxyz"[chance % 36];
    chance /= 36;
  }
  letters[6] = '\0';
  std::snprintf(Mark, sizeof Mark, ".agecut-%ld-%s", kernel::ProcessId(), letters);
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
  if (int linked = kernel::Link(name, to)) {
    if (errno == EEXIST) return kNameTaken;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return linked;
    LinksKnown = true;
    Undoable = false;
    return kSetAsideCannotUndo;
  }
  LinksKnown = true;
  // A second name left would make the move below a rename onto the same
  // file, which does nothing: the entry would stay under its name. Where
  // it cannot be taken away (every unlink failing), the file keeps both
  // names and this deletion is refused.
  int removed = 0;
  for (int tries = 0; tries < 2; ++tries) {
    removed = kernel::Unlink(to);
    if (removed == 0) return 0;
  }
  return removed;
}

// Moves the entry to its private name, never over an entry there. Where
// the file system refuses RENAME_NOREPLACE, a plain rename once the name is
// seen free: only a run that chose the same mark could take it between.
int MoveAside(const char* name) {
  for (int tries = 0; tries < kMarkTries; ++tries) {
    const char* to = PrivateFor(name);
    if (NoReplaceWorks) {
      int moved = kernel::Rename(name, to, RENAME_NOREPLACE);
      if (moved == 0) return 0;
      if (errno == EEXIST) {
        ChooseMark();
        continue;
      }
      if (errno != EINVAL && errno != ENOSYS) return moved;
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
    int looked = kernel::LookAt(AT_FDCWD, to, taken);
    if (looked == 0) {
      ChooseMark();
      continue;
    }
    if (looked != kErrorFileNotFound) return looked;
    return kernel::Rename(name, to, 0);
  }
  return kErrorGeneralFailure;
}

// Back under its name, unless that is taken again (then it stays under the
// private name). Without the flag a link, which fails on a taken name as
// the flag would, and the private name unlinked.
void PutBack(const char* name) {
  if (NoReplaceWorks) {
    kernel::Rename(Private, name, RENAME_NOREPLACE);
  } else if (kernel::Link(Private, name) == 0) {
    kernel::Unlink(Private);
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
  bool same = kernel::LookAt(AT_FDCWD, Private, moved) == 0 && SameInode(looked, moved);
  int status = kErrorGeneralFailure;  // not the file looked at
  if (same) {
    status = kernel::Unlink(Private);
    if (status == 0) return 0;
  }
  PutBack(name);
  return status;
}
