// A deletion with no moment open for a swap.
#pragma once

#include <sys/stat.h>

// Deletes the entry name, whose last look gave looked, with no moment open
// for another file to take its place: moved to a name only this run uses,
// checked there, unlinked, or put back. 0, or an error number.
int DeleteSetAside(const char* name, const struct stat& looked);
// That name (".agecut-PID"), the same throughout the run.
const char* SetAsideName();
