// The standard handles as the shell leaves them: standard input the
// console; standard output and standard error the console, or a file the
// shell opened for writing before the program started (> empties it, >>
// appends to it), under the sharing mode the shell asked for. The file
// stays open for the whole run, so OS/2's rules for open files apply to it:
// another open must agree with its sharing mode, and it cannot be deleted.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runner.h"

namespace {

struct Standard {
  int fd = -1;
  struct stat atOpen {};  // as the shell's open left it
};
Standard Handles[3];

const std::string& PathOf(ULONG handle) {
  return handle == 1 ? TheSettings.redirect : TheSettings.errorFile;
}

}  // namespace

void OpenStandardFiles() {
  for (ULONG handle = 1; handle <= 2; ++handle) {
    const std::string& path = PathOf(handle);
    if (path.empty()) continue;
    bool emptied = handle == 1 ? TheSettings.redirectEmptied : false;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | (emptied ? O_TRUNC : 0), 0644);
    if (fd < 0 || fstat(fd, &Handles[handle].atOpen) != 0) Refuse("a redirected standard handle cannot be opened");
    Handles[handle].fd = fd;
  }
}

int StandardFile(ULONG handle) { return handle <= 2 ? Handles[handle].fd : -1; }

bool StandardFileAtOpen(const struct stat& status, struct stat& atOpen) {
  for (const Standard& s : Handles) {
    if (s.fd >= 0 && s.atOpen.st_dev == status.st_dev && s.atOpen.st_ino == status.st_ino) {
      atOpen = s.atOpen;
      return true;
    }
  }
  return false;
}

// The file standard output or error is redirected to, as a full disk
// leaves it: what fits is written, the status says why the rest is not.
ULONG WriteStandardHandle(ULONG handle, const char* bytes, ULONG count, ULONG& written) {
  written = 0;
  int fd = StandardFile(handle);
  if (fd < 0) {
    ScreenTty(bytes, count);
    written = count;
    return 0;
  }
  ssize_t done = write(fd, bytes, count);
  if (done < 0) return 112;  // ERROR_DISK_FULL
  written = static_cast<ULONG>(done);
  return 0;
}
