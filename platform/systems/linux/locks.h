// Other processes' locks.
#pragma once

#include <sys/stat.h>

// Just before a deletion: 0 when no other process holds an exclusive lock
// on the file named, which must still be the judged one; 32 when one does;
// another error number when the file cannot be asked or is not the judged
// one any more.
int LockedNow(const char* name, const struct stat& judged);
// For tests only: whether the kernel's list decides now, whether the run
// is asking the files while its first read of the list is in flight,
// whether a warm-up of the list in use is in flight, warm-ups held as if
// the kernel were slow to end them, and the way decided anew from the next
// question on (the programs never call them).
bool LockListInUse();
bool LockListAwaited();
bool LockListWarmingUp();
void HoldLockListWarmUps(bool held);
void ForgetLockWay();
