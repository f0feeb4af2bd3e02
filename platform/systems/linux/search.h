// What the directory search looked at last.
#pragma once

#include <sys/stat.h>

#include "platform/short_string.h"

// The lstat the search took of the entry it delivered last, and the
// KernelCallCount just after it, when that entry has this name; null
// otherwise.
const struct stat* ListedStatus(const ShortString& name, unsigned& lookedAt);

// How many entries the search has yet to deliver, when the directory has
// been read to its end into the window; kEntriesUnknown otherwise (also
// when no search runs). What start-up costs of a sweep pay off by.
constexpr long kEntriesUnknown = 1L << 40;
long EntriesToCome();
