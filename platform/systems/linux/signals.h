// What the signal handlers remember, and how a signal ends the run.
#pragma once

// The signal handlers only remember a continue; the break key (Ctrl-C) and
// the signals that end the run (SIGTERM, SIGHUP, SIGQUIT) are taken to the
// break gate (platform/shared/break_gate.h), which says whether they end the
// run at once or wait for a report line. BreakKeyPressed and
// EndByInterruption of the gate are defined here; EndByBreak in screen.cpp.
void InstallSignals();
// Whether a signal that ends the run waits for the gathered block of report
// lines (output.cpp) to be written.
bool EndWaitsForBlock();
// Whether the run has been continued (SIGCONT) since the last call.
bool TakeContinued();
