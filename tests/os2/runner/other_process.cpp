// What another process does to the files while the program runs: here,
// while the program waits for a key (--change-at-key), as a user or a
// program might while a question is open.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "runner.h"

void ChangeFileAtKey() {
  if (TheSettings.changeAtKey.empty()) return;
  const std::string path = TheSettings.changeAtKey;  // in the current directory
  const std::string how = TheSettings.changeHow;
  TheSettings.changeAtKey.clear();
  Trace("another process changes %s: %s", path.c_str(), how.c_str());
  struct stat status;
  if (stat(path.c_str(), &status) != 0) Refuse("--change-at-key names no file");
  bool done = true;
  if (how == "grow") {
    int fd = open(path.c_str(), O_WRONLY | O_APPEND);
    done = fd >= 0 && write(fd, "x", 1) == 1;
    if (fd >= 0) close(fd);
    struct timespec kept[2] = {status.st_atim, status.st_mtim};  // the same date, one byte more
    done = done && utimensat(AT_FDCWD, path.c_str(), kept, 0) == 0;
  } else if (how == "stamp") {
    struct timespec later[2] = {status.st_atim, status.st_mtim};
    later[1].tv_sec += 86400;
    done = utimensat(AT_FDCWD, path.c_str(), later, 0) == 0;
  } else if (how == "dir") {
    done = unlink(path.c_str()) == 0 && mkdir(path.c_str(), 0755) == 0;
  } else if (how == "gone") {
    done = unlink(path.c_str()) == 0;
  } else {
    Refuse("--change-at-key: grow, stamp, dir or gone");
  }
  if (!done) Refuse("--change-at-key: the change failed");
}
