// A deletion with no moment open for a swap.
#pragma once

#include <sys/stat.h>

// What DeleteSetAside gives when it moved nothing because this directory's
// file system cannot put a file back exactly (neither RENAME_NOREPLACE nor
// hard links): the caller deletes by name, after a last look.
inline constexpr int kSetAsideCannotUndo = -1;

// Deletes the entry name, whose last look gave looked, with no moment open
// for another file to take its place: moved to a private name of this run,
// checked there, unlinked, or put back. 0, an error number, or
// kSetAsideCannotUndo.
int DeleteSetAside(const char* name, const struct stat& looked);
// False once this run found that the file system cannot put a file back
// exactly; no system call.
bool SetAsideUndoable();
// The run's mark, ".agecut-PID-RANDOM", that no other entry of the
// directory began with when it was chosen; an entry set aside is named the
// mark, "-" and its own name (as much of it as fits).
const char* SetAsideName();
// Whether a name is one that some run of agecut gives what it sets aside
// (".agecut-" and a digit): what a run ended between a move and its unlink
// or put-back leaves.
bool IsSetAsideName(const char* name);
