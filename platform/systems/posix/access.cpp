// Access by mode bits, as an open for reading and writing would judge it.
// ACLs are not consulted: a grant by ACL alone leaves the file alone.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/systems/posix/host.h"

namespace {

uid_t User = 0;
gid_t Group = 0;
gid_t Groups[256];
int GroupCount = -1;  // -1: too many to hold, ask the kernel per file

}  // namespace

void AccessStart() {
  User = geteuid();
  Group = getegid();
  int groups = getgroups(static_cast<int>(sizeof Groups / sizeof Groups[0]), Groups);
  GroupCount = groups >= 0 ? groups : -1;
}

bool MayReadAndWrite(const struct stat& status, const char* name) {
  if (User == 0) return true;
  if (status.st_uid == User) return (status.st_mode & (S_IRUSR | S_IWUSR)) == (S_IRUSR | S_IWUSR);
  bool inGroup = status.st_gid == Group;
  if (GroupCount < 0) return faccessat(AT_FDCWD, name, R_OK | W_OK, AT_EACCESS) == 0;
  for (int i = 0; i < GroupCount && !inGroup; ++i) inGroup = Groups[i] == status.st_gid;
  if (inGroup) return (status.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
  return (status.st_mode & (S_IROTH | S_IWOTH)) == (S_IROTH | S_IWOTH);
}
