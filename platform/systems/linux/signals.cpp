// Signals on the host: Ctrl-C as the DOS break key or as the end of an OS/2
// program, and the terminal left as it was found whatever ends the run.
#include <csignal>
#include <cstdlib>
#include <type_traits>

#include "platform/shared/break_gate.h"
#include "platform/systems/linux/output.h"
#include "platform/systems/linux/freshness.h"
#include "platform/systems/linux/kernel.h"
#include "platform/systems/linux/signals.h"
#include "platform/systems/linux/terminal.h"

namespace {

// The gate's flags are ints that a handler sets, as these are.
static_assert(std::is_same_v<sig_atomic_t, int>);

volatile sig_atomic_t EndPending = 0;    // a signal that ends the run, held back by the gate
volatile sig_atomic_t Continued = 0;     // SIGCONT came, the question not yet shown again
volatile sig_atomic_t EndAfterBlock = 0;  // a signal that ends the run waits for the gathered block

// The terminal left as it was found, and the process ended by the signal
// itself.
void EndBySignal(int signal) {
  RestoreTerminalFromSignal();
  ResetColoursFromSignal();  // the terminal's, not the console's: see terminal.cpp
  kernel::SignalDefault(signal);
  kernel::Raise(signal);
}

// A signal that ends the run waits, as the break does, from a deletion to
// the end of its report line (the break gate decides), so that no file is
// gone without its line; held, it is only remembered.
// While report lines are gathered in a block, the end waits for the block
// too (output.cpp writes it, then ends the run).
void OnFatalSignal(int signal) {
  EndPending = signal;
  if (BlockHeld()) {
    EndAfterBlock = 1;
    return;
  }
  if (EndMayComeAtOnce()) EndBySignal(signal);
}

// Ctrl-C: the DOS break key, or the end of an OS/2 program, as the break
// gate decides.
// One that would end it at once waits for a gathered block of report lines
// as a signal does.
void OnBreak(int) {
  if (!BreakArrives()) return;
  if (BlockHeld()) {
    EndPending = SIGINT;
    EndAfterBlock = 1;
    return;
  }
  EndBySignal(SIGINT);
}

// Interrupts a key read, which shows its question again (the terminal
// may have been used by others while the run was stopped).
void OnContinue(int) {
  kernel::Resumed();
  Continued = 1;
}

void OnStop(int) {
  bool wasKeyMode = KeyModeActive();
  RestoreTerminalFromSignal();
  kernel::SignalDefault(SIGTSTP);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  kernel::SignalMask(SIG_UNBLOCK, set, nullptr);
  kernel::Raise(SIGTSTP);
  // Continued: back to key-reading mode if a key was awaited.
  struct sigaction action {};
  action.sa_handler = OnStop;
  kernel::SignalAction(SIGTSTP, action);
  if (wasKeyMode) EnterKeyMode();
}

}  // namespace

bool TakeContinued() {
  bool continued = Continued != 0;
  Continued = 0;
  return continued;
}

// The break arrives at OnBreak: nothing to look for. The gate asks at each
// of its safe points, which is where a block of report lines due is
// written.
bool BreakKeyPressed() {
  WriteBlockIfDue();
  return false;
}

bool EndWaitsForBlock() { return EndAfterBlock != 0; }

// The signal that waited for a report line ends the run by itself; a
// Ctrl-C that waited is SIGINT.
void EndByInterruption() {
  WriteBlockAtEnd();
  int signal = EndPending != 0 ? EndPending : SIGINT;
  EndBySignal(signal);
  // Blocked here (around a key wait), the signal is delivered now.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  kernel::SignalMask(SIG_UNBLOCK, set, nullptr);
  kernel::ExitAtOnce(128 + signal);
}

void InstallSignals() {
  // A closed pipe, and a file grown to the size limit, are failed writes,
  // not a death.
  kernel::SignalIgnore(SIGPIPE);
  kernel::SignalIgnore(SIGXFSZ);
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a key read is interrupted, so agecut-dos acts on Ctrl-C.
  action.sa_handler = OnBreak;
  kernel::SignalAction(SIGINT, action);
  action.sa_handler = OnFatalSignal;
  kernel::SignalAction(SIGTERM, action);
  kernel::SignalAction(SIGHUP, action);
  kernel::SignalAction(SIGQUIT, action);
  action.sa_handler = OnStop;
  kernel::SignalAction(SIGTSTP, action);
  action.sa_handler = OnContinue;
  kernel::SignalAction(SIGCONT, action);
}
