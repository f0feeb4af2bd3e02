// The swept directory's file system, asked once: the lock list, the
// access check and the watch each decide by its kind, and the directory
// does not change during a run.
#include <sys/vfs.h>

#include "platform/systems/linux/file_system.h"
#include "platform/systems/linux/kernel.h"

namespace {

// Lock list by inode, access judged elsewhere, changes seen whole, held in
// memory. Overlay
// counts as seen whole: its layers changed beneath it are outside what it
// defines at all. NFS, SMB and FUSE are changed by others without this
// kernel seeing it, and judge access on the server's or daemon's terms.
constexpr FileSystemKind kKinds[] = {
    {0xEF53, "ext2/3/4", true, false, true, false},
    {0x58465342, "xfs", true, false, true, false},
    {0x9123683E, "btrfs", true, false, true, false},
    {0x01021994, "tmpfs", true, false, true, true},
    {0x858458F6, "ramfs", false, false, true, true},
    {0xF2F52010, "f2fs", false, false, true, false},
    {0x3153464A, "jfs", false, false, true, false},
    {0x52654973, "reiserfs", false, false, true, false},
    {0x4D44, "vfat/msdos", false, false, true, false},
    {0x2011BAB0, "exfat", false, false, true, false},
    {0x7366746E, "ntfs3", false, false, true, false},
    {0xCA451A4E, "bcachefs", false, false, true, false},
    {0x2FC12FC1, "zfs", false, false, true, false},
    {0x794C7630, "overlay", false, false, true, false},
    {0x6969, "nfs", false, true, false, false},
    {0xFF534D42, "cifs", false, true, false, false},
    {0xFE534D42, "smb2", false, true, false, false},
    {0x65735546, "fuse", false, true, false, false},
};
constexpr FileSystemKind kUnknown = {0, "unknown", false, false, false, false};

bool Asked = false;
unsigned long Type = 0;

const FileSystemKind& KindOf(unsigned long type) {
  for (const FileSystemKind& kind : kKinds) {
    if (kind.type == type) return kind;
  }
  return kUnknown;
}

}  // namespace

const FileSystemKind& DirectoryKind() {
  if (!Asked) {
    Asked = true;
    struct statfs directory {};
    if (kernel::FileSystemStatus(".", directory) == 0) Type = static_cast<unsigned long>(directory.f_type);
  }
  return KindOf(Type);
}
