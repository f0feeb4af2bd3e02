// What the signal handlers remember.
#pragma once

// The signal handlers only remember: the break key (agecut-dos), a
// continue. The console acts on the break (CheckBreak).
bool BreakIsPending();
// From a deletion to the end of its report line the break waits, and so
// does a signal that ends the run (SIGTERM, SIGHUP, SIGQUIT, and SIGINT where
// the break is not deferred): its handler only remembers it meanwhile.
void HoldBreakUntilLineEnd();
bool BreakIsHeld();
// Called by the console once a line end has been written, and by every
// break check: a signal held back ends the run here.
void LineEnded();
// Ends the run by a signal held back, if one came: where the console waits
// for a reader, which may never come.
void EndIfSignalled();
// Whether a signal that ends the run is held back.
bool EndIsPending();
void InstallSignals();
// Whether the run has been continued (SIGCONT) since the last call.
bool TakeContinued();
