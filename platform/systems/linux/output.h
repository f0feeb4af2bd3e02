// Standard output's bytes: held, written whole, a failing write.
#pragma once

// Takes how standard output was found at start: closed (then every write
// fails), or a pipe or socket that may lose its reader.
void OutputStart(bool outputClosed);
// Holds bytes for standard output; what does not fit is written first.
void Emit(const char* bytes, int count);
void EmitText(const char* text);
void EmitNumber(int value);
// Writes what is held; false when standard output took not all of it. A
// slow reader is waited for; only a real failure (closed, full, too large
// for the file size limit, gone) counts. What is held is dropped either way.
bool WriteHeld();
// Writes what is held; a write that fails ends the run (ConsoleFailed).
void FlushScreen();
// Ends the run at once with kExitOutputFailed and one line on standard
// error, the terminal restored.
[[noreturn]] void ConsoleFailed();
// Ends the run (ConsoleFailed) when standard output is a pipe or socket
// whose reader has gone: a deletion could not be told to anyone.
void EndIfReaderGone();
