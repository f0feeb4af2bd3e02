// The per-file lock question.
#pragma once

#include <sys/stat.h>

// 0 when the file named is not locked exclusively by another process (no
// flock, POSIX or OFD write lock, no write lease) and its descriptor leads
// to the judged file; 32 when it is locked; another error number when a
// step fails or the file is not the judged one any more. Only a clear "not
// locked" gives 0.
int AskedAboutLocks(const char* name, const struct stat& judged);
