// Signals on the host: Ctrl-C as the DOS break key or as the end of an OS/2
// program, and the terminal left as it was found whatever ends the run.
#include <csignal>

#include "platform/personas/persona.h"
#include "platform/systems/posix/freshness.h"
#include "platform/systems/posix/signals.h"
#include "platform/systems/posix/terminal.h"

namespace {

volatile sig_atomic_t BreakPending = 0;  // agecut-dos: Ctrl-C seen, not yet acted on
volatile sig_atomic_t BreakHeld = 0;     // a deletion's report line is being written
volatile sig_atomic_t EndPending = 0;    // a signal that ends the run, held back meanwhile
volatile sig_atomic_t Continued = 0;     // SIGCONT came, the question not yet shown again

void OnBreak(int) { BreakPending = 1; }

// The terminal left as it was found, and the process ended by the signal
// itself.
void EndBySignal(int signal) {
  RestoreTerminalFromSignal();
  ResetColoursFromSignal();  // the terminal's, not the console's: see terminal.cpp
  std::signal(signal, SIG_DFL);
  raise(signal);
}

// A signal that ends the run waits, as the break does, from a deletion to
// the end of its report line, so that no file is gone without its line;
// held, it is only remembered.
void OnFatalSignal(int signal) {
  if (BreakHeld) {
    EndPending = signal;
    return;
  }
  EndBySignal(signal);
}

// Interrupts a key read, which shows its question again (the terminal
// may have been used by others while the run was stopped).
void OnContinue(int) {
  KernelCalled();
  Continued = 1;
}

void OnStop(int) {
  KernelCalled();
  bool wasKeyMode = KeyModeActive();
  RestoreTerminalFromSignal();
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Continued: back to key-reading mode if a key was awaited.
  struct sigaction action {};
  action.sa_handler = OnStop;
  sigaction(SIGTSTP, &action, nullptr);
  if (wasKeyMode) EnterKeyMode();
}

}  // namespace

bool TakeContinued() {
  bool continued = Continued != 0;
  Continued = 0;
  return continued;
}

void HoldBreakUntilLineEnd() { BreakHeld = 1; }

void LineEnded() {
  BreakHeld = 0;
  EndIfSignalled();
}

void EndIfSignalled() {
  if (int signal = EndPending) EndBySignal(signal);
}

bool BreakIsPending() { return BreakPending != 0; }

bool EndIsPending() { return EndPending != 0; }

bool BreakIsHeld() { return BreakHeld != 0; }

void InstallSignals() {
  // A closed pipe, and a file grown to the size limit, are failed writes,
  // not a death.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a key read is interrupted, so agecut-dos acts on Ctrl-C.
  action.sa_handler = BreakIsDeferred() ? OnBreak : OnFatalSignal;
  sigaction(SIGINT, &action, nullptr);
  action.sa_handler = OnFatalSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGQUIT, &action, nullptr);
  action.sa_handler = OnStop;
  sigaction(SIGTSTP, &action, nullptr);
  action.sa_handler = OnContinue;
  sigaction(SIGCONT, &action, nullptr);
}
