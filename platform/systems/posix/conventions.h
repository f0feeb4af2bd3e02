// The host's own conventions for its parameters, and its exit codes.
#pragma once

// Before the parameters reach the persona: --help becomes /?, --version
// writes the name and version and ends the process (exit code 0).
void TakeHostConventions(int count, char** texts);

// The exit code of a run whose console output could not be written.
inline constexpr int kConsoleFailureExit = 74;
// The exit code of a command line the program would have to cut: for
// agecut-dos longer than a DOS tail, for agecut-os2 a parameter longer than
// a text holds.
inline constexpr int kCommandLineTooLongExit = 64;
// RefuseCommandLine (persona.h) writes why, "; nothing was done" and a line
// end on standard error and exits with kCommandLineTooLongExit.
