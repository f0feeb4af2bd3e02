// Whether the user may read and write a file.
#pragma once

#include <sys/stat.h>

// Takes the effective user and groups once, at start.
void AccessStart();
// Whether the user may open the file for reading and writing, as an open
// would judge it, ACLs included; a system call only where the mode bits
// and the owner cannot settle it.
bool MayReadAndWrite(const struct stat& status, const char* name);
