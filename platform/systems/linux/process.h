// The start and the end of a run, and the process's own standard files.
#pragma once

#include <sys/stat.h>

// Prepares the host for a run: standard descriptors, console, signals,
// parameters. The process entry calls it, then RunProgram.
void HostStart(int argc, char** argv);

// Whether the file is one of the process's own standard input, output or
// error (as they were at start): never deleted, as a log it writes into the
// swept directory would be.
bool IsOwnStandardFile(const struct stat& status);

// Before the search: when the file behind a standard descriptor could not
// be looked at (fstat failed, other than for a closed descriptor), the
// program cannot tell its own files from the others, so it deletes nothing:
// a line on standard error, exit code kExitOwnFilesUnknown (platform/exit_codes.h).
void EndIfOwnFilesUnknown();
