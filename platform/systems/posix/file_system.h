// The file system of the swept directory, and what the host does by its
// kind: one table, asked once for the run.
#pragma once

// What the host may rely on for a kind of file system (statfs's f_type).
struct FileSystemKind {
  unsigned long type;
  const char* name;
  // The kernel's lock list (/proc/locks) names its files by the inode
  // numbers lstat gives, so the list can clear a file (locks.cpp).
  bool lockListByInode;
  // A server or daemon judges access on its own terms: the kernel is asked
  // whatever the mode bits say (access.cpp).
  bool accessJudgedElsewhere;
  // Every change passes through this kernel, so that inotify sees what any
  // process does there (watch.cpp).
  bool changesSeenWhole;
};
// Whether a move to a private name can be undone is not a matter of kind
// (FUSE file systems differ): the first set-aside finds it out
// (set_aside.cpp).

// The swept directory's kind, asked once (statfs of the current directory);
// a file system the table does not know, or one that cannot be asked, has
// every answer false.
const FileSystemKind& DirectoryKind();

// The table, for tests: the kind of a type.
const FileSystemKind& KindOf(unsigned long type);

// The type of the current directory's file system; 0 where it cannot be
// told.
unsigned long DirectoryFileSystem();

// The kinds, by the numbers statfs gives for them.
inline constexpr unsigned long kFsExt = 0xEF53;  // ext2, ext3, ext4
inline constexpr unsigned long kFsXfs = 0x58465342;
inline constexpr unsigned long kFsBtrfs = 0x9123683E;
inline constexpr unsigned long kFsTmpfs = 0x01021994;
inline constexpr unsigned long kFsNfs = 0x6969;
inline constexpr unsigned long kFsCifs = 0xFF534D42;
inline constexpr unsigned long kFsSmb2 = 0xFE534D42;
inline constexpr unsigned long kFsFuse = 0x65735546;
