// The terminal's key mode and default colours.
#pragma once

// Takes the terminal's settings as they are now; false off a terminal.
bool SaveTerminal();
// No line editing, no echo, one byte a read; TCSANOW keeps what was typed
// ahead.
void EnterKeyMode();
// Back to the saved settings, if key mode is on.
void RestoreTerminal();
// The same from a signal handler.
void RestoreTerminalFromSignal();
// Whether key mode is on.
bool KeyModeActive();
// The console tells whether it left colours other than the default in force,
// so that a signal that ends the run can bring the default back (one write,
// nothing held is touched).
void NoteColoursChanged(bool changed);
void ResetColoursFromSignal();
// The terminal the keys come from, for writing, when standard output does
// not show it (a file, a pipe, another terminal): standard input itself
// when it is open for writing, else that terminal opened by its name.
// -1 when standard output is that terminal, or it cannot be written.
int AnswererTerminal();
