// What the directory search looked at last.
#pragma once

#include <sys/stat.h>

#include "platform/short_string.h"

// The lstat the search took of the entry it delivered last, and the
// KernelCallCount just after it, when that entry has this name; null
// otherwise.
const struct stat* ListedStatus(const ShortString& name, unsigned& lookedAt);
