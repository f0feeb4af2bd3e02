// The break gate (break_gate.h): the persona's break rule, for every system.
#include "platform/shared/break_gate.h"

#include "platform/personas/persona.h"

namespace {

// Written by the program and by a handler that interrupts it: each is one
// int, read and written whole (sig_atomic_t on the host), and the handler
// only ever sets them.
volatile int Holding = 0;  // from a deletion to the end of its report line
volatile int Waiting = 0;  // a request to end came meanwhile
volatile int Pressed = 0;  // a deferred break came to a handler

bool AtLineStart = true;  // the next console write begins a line

// The break pressed, as it is found here: marked by a handler or looked for.
bool BreakPending() { return Pressed != 0 || BreakKeyPressed(); }

void ActOnBreak() {
  if (!BreakPending()) return;
  if (BreakIsDeferred()) EndByBreak();
  EndByInterruption();
}

// The hold ends: what waited for it ends the run now.
void ReleaseHold() {
  Holding = 0;
  if (Waiting != 0) EndByInterruption();
}

void SafePoint() {
  ReleaseHold();
  ActOnBreak();
}

}  // namespace

bool BreakArrives() {
  if (BreakIsDeferred()) {
    Pressed = 1;
    return false;
  }
  return EndMayComeAtOnce();
}

bool EndMayComeAtOnce() {
  if (Holding == 0) return true;
  Waiting = 1;
  return false;
}

void BreakAtKeyRead() { SafePoint(); }

void BreakAtSearchStep() { SafePoint(); }

void BreakAtDeletion() {
  SafePoint();
  Holding = 1;
}

void BreakAtWrite() {
  if (!AtLineStart) return;
  AtLineStart = false;
  if (Holding == 0) ActOnBreak();
}

void BreakAtLineEnd() {
  AtLineStart = true;
  ReleaseHold();
  // A break that is not deferred and was held ends the run with its line.
  if (!BreakIsDeferred()) ActOnBreak();
}

void EndIfAnEndWaits() {
  if (Waiting != 0) EndByInterruption();
}
