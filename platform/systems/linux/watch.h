// Whether another process changes the swept directory.
#pragma once

// Whether a deletion may take the fast way, the unlink directly after the
// last look: the current directory is watched, and no other process has
// been seen putting a file under a name or changing one since the watch
// began. The first call begins the watch; false for the rest of the run
// once others were seen or where the watch cannot be had. System calls
// only at the first call and when events have come, so it is asked before
// the last look.
bool OthersQuiet();
// Directly before the unlink: nothing has come since OthersQuiet read what
// had. No system call.
bool NothingArrived();
// Ends the watch; the next OthersQuiet begins one on the directory then
// current (the host's tests change directory between sweeps).
void WatchStop();
