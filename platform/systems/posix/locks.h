// Other processes' locks.
#pragma once

#include <sys/stat.h>

// Whether the kernel's list, where it can be trusted, shows an exclusive
// lock of another process on the file named, and the file itself confirms
// it (a step of that question that fails counts as locked); false where the
// list cannot be trusted.
bool ListedAsLocked(const char* name, const struct stat& status);
// Just before a deletion: 0 when no other process holds an exclusive lock
// on the file named, which must still be the judged one; 32 when one does;
// another error number when the file cannot be asked or is not the judged
// one any more.
int LockedNow(const char* name, const struct stat& judged);
