// The break gate: the one place where the break key (Ctrl-C, Ctrl-Break)
// and every other request to end the run meet the persona's rule
// (BreakIsDeferred, persona.h), for every system.
//
// A system calls the gate at its safe points: a key read, a search step, a
// deletion (before it is tried), a console write, the end of a written
// line. Under a deferred break (the DOS persona) a break pressed ends the
// run at the next key read, search step or deletion, or at the next console
// write that begins a line (a line is never cut by it); under a break that
// is not deferred (the OS/2 persona) it ends the run where it arrives. Either
// way, from a deletion to the end of its report line (or the next key read,
// search step or deletion) the break and every other request to end wait,
// so that no file is gone without its line where the run reports one.
//
// The system keeps how a break arrives (a flag it looks for, a signal
// handler, an exception) and how the run ends; the gate decides when.
// BreakArrives and EndMayComeAtOnce may be called from a signal handler or
// an exception handler: they only read and write the gate's flags.
#pragma once

// ---- supplied by the system -------------------------------------------------

// Whether the break key has been pressed since the start, for a system that
// has to look for it (real DOS: the keyboard buffer, the BIOS flag); a
// system where the break arrives at a handler gives false (the handler calls
// BreakArrives instead).
bool BreakKeyPressed();
// The end of a run by a deferred break: "^C" and a line end, exit code 255.
[[noreturn]] void EndByBreak();
// The end the system gives an interrupted program: a break that is not
// deferred, or another request to end (a signal), after it waited for a
// report line.
[[noreturn]] void EndByInterruption();

// ---- called where a break arrives ---------------------------------------------

// The break key has come to a handler. True: the handler ends the run at
// once, as the system ends an interrupted program. False: the gate has
// taken note, and ends the run at a safe point (a deferred break) or at the
// end of the report line being written.
bool BreakArrives();
// Another request to end the run has come to a handler (a signal). True: the
// handler ends the run at once. False: a report line is being written, and
// the gate ends the run (EndByInterruption) at its end.
bool EndMayComeAtOnce();

// ---- the safe points ------------------------------------------------------------

// Before a key is read, and while it is waited for.
void BreakAtKeyRead();
// Before a search step (SearchFirst, SearchNext).
void BreakAtSearchStep();
// Before a deletion is tried (RemoveFile): acts on a break, then holds every
// end until the next line end (the deletion's report line), key read,
// search step or deletion.
void BreakAtDeletion();
// Before every console write; acts only where the write begins a line.
void BreakAtWrite();
// After a line end has been written (and shown).
void BreakAtLineEnd();
// Where the system waits on something that may never come (a reader of
// standard output that never reads): a request to end that waits for the
// report line ends the run now.
void EndIfAnEndWaits();
