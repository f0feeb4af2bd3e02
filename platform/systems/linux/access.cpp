// Whether the user may open a file for reading and writing, as an open
// would judge it. The owner's rights are the owner bits and root may
// always, whatever an ACL says; for anyone else, a file whose group bits
// (under an ACL, its mask) and others' bits both withhold reading or
// writing is refused by the mode bits alone. The rest is asked of the
// kernel where the file system can hold ACLs (or decides on a server's
// terms: network and FUSE file systems); elsewhere the mode bits decide.
#include <cerrno>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/systems/linux/access.h"
#include "platform/systems/linux/errors.h"
#include "platform/systems/linux/file_system.h"
#include "platform/systems/linux/kernel.h"

namespace {

uid_t User = 0;
gid_t Group = 0;
gid_t Groups[256];
int GroupCount = -1;      // -1: too many to hold, ask the kernel per file
bool KernelDecides = true;  // the swept directory's file system can hold ACLs
bool OverridesOwners = false;  // CAP_FOWNER: the sticky rule does not bind

constexpr mode_t kReadWriteGroup = S_IRGRP | S_IWGRP;
constexpr mode_t kReadWriteOthers = S_IROTH | S_IWOTH;

bool KernelAllows(const char* name) {
  int refused = kernel::Access(name, R_OK | W_OK);
  // A read-only file system is the deletion's to report, not the open's.
  return refused == 0 || refused == kErrorWriteProtected;
}

// Whether the effective capabilities hold CAP_FOWNER; where they cannot be
// read, root is taken to hold it (as the kernel grants it to root).
bool MayOverrideOwners() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (kernel::Capabilities(header, data) != 0) return User == 0;
  return (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))) != 0;
}

}  // namespace

void AccessStart() {
  User = kernel::UserId();
  Group = kernel::GroupId();
  int groups = kernel::Groups(static_cast<int>(sizeof Groups / sizeof Groups[0]), Groups);
  GroupCount = groups >= 0 ? groups : -1;
  bool noAcls = kernel::Attribute(".", "system.posix_acl_access") < 0 && (errno == EOPNOTSUPP || errno == ENOTSUP);
  // Without POSIX ACLs only a file system whose server or daemon judges the
  // access itself can still refuse what the mode bits allow.
  KernelDecides = !noAcls || DirectoryKind().accessJudgedElsewhere;
  OverridesOwners = MayOverrideOwners();
}

bool MayReadAndWrite(const struct stat& status, const char* name) {
  if (User == 0) return true;
  if (status.st_uid == User) return (status.st_mode & (S_IRUSR | S_IWUSR)) == (S_IRUSR | S_IWUSR);
  bool groupAllows = (status.st_mode & kReadWriteGroup) == kReadWriteGroup;
  bool othersAllow = (status.st_mode & kReadWriteOthers) == kReadWriteOthers;
  if (!groupAllows && !othersAllow) return false;
  if (KernelDecides || GroupCount < 0) return KernelAllows(name);
  bool inGroup = status.st_gid == Group;
  for (int i = 0; i < GroupCount && !inGroup; ++i) inGroup = Groups[i] == status.st_gid;
  return inGroup ? groupAllows : othersAllow;
}

int RemovalRefusal(const char* name, const struct stat& status) {
  if (int refused = kernel::Access(".", W_OK | X_OK)) return refused;
  struct statx directory {};
  if (int refused = kernel::ExtendedStatus(".", 0, STATX_MODE | STATX_UID, directory)) return refused;
  if (directory.stx_attributes & STATX_ATTR_APPEND) return kErrorAccessDenied;
  bool sticky = (directory.stx_mode & S_ISVTX) != 0;
  if (sticky && status.st_uid != User && directory.stx_uid != User && !OverridesOwners) return kErrorAccessDenied;
  struct statx entry {};
  if (int refused = kernel::ExtendedStatus(name, AT_SYMLINK_NOFOLLOW, 0, entry)) return refused;
  if (entry.stx_attributes & (STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND)) return kErrorAccessDenied;
  return 0;
}
