// Whether the user may read and write a file.
#pragma once

#include <sys/stat.h>

// Takes the effective user and groups once, at start.
void AccessStart();
// Whether the user may open the file for reading and writing, as an open
// would judge it, ACLs included; a system call only where the mode bits
// and the owner cannot settle it.
bool MayReadAndWrite(const struct stat& status, const char* name);
// What the kernel would answer an unlink of the entry named (whose lstat
// is status) in the current directory, now: 0, or the error number of its
// refusal. The directory's write and search permission (ACLs, a read-only
// mount and an immutable directory included), an append-only directory,
// the sticky rule (in a sticky directory only the file's owner, the
// directory's or a process that may override owners deletes), an immutable
// or append-only file.
int RemovalRefusal(const char* name, const struct stat& status);
