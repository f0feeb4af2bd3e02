// The host's own conventions for its parameters.
#pragma once

// Before the parameters reach the persona: --help becomes /?, --version
// writes the name and version and ends the process (exit code 0).
void TakeHostConventions(int count, char** texts);

// RefuseCommandLine (persona.h) writes why, "; nothing was done" and a line
// end on standard error and exits with kExitCommandLineRefused (platform/exit_codes.h): for
// agecut-dos a line longer than a DOS tail, for agecut-os2 a parameter longer
// than a text holds.
