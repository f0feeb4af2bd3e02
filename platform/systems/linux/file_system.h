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
  // The file system lives in memory: its entries cost no disk order, and a
  // small window of them serves a sweep as well as a large one (search.cpp).
  bool inMemory;
};
// Whether a move to a private name can be undone is not a matter of kind
// (FUSE file systems differ): the first set-aside finds it out
// (set_aside.cpp).

// The swept directory's kind, asked once (statfs of the current directory);
// a file system the table does not know, or one that cannot be asked, has
// every answer false.
const FileSystemKind& DirectoryKind();
