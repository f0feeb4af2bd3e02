// Standard output's bytes: held, written whole, a failing write.
#pragma once

// Takes how standard output was found at start: closed (then every write
// fails), or a pipe or socket that may lose its reader.
void OutputStart(bool outputClosed);
// Takes a line end just held (a report line of a deletion): true when it
// stays gathered in the block, false when the caller is to write what is
// held now, as it always is where standard error cannot take a failed
// block, when mustWrite, and when the block is full or 10 ms old.
bool GatherLine(bool mustWrite);
// At a key read: the line being drawn is a question, not the report of a
// deletion made before it, so GatherLine does not keep it back.
void LineIsAQuestion();
// Whether gathered lines are held (safe in a signal handler).
bool BlockHeld();
// At every safe point of the break gate: writes the block when it is due
// (10 ms old) or a signal waits for it.
void WriteBlockIfDue();
// Before the run ends by a signal: the block to standard output where that
// cannot wait on a reader, else (or when that fails) to standard error.
void WriteBlockAtEnd();
// Holds bytes for standard output; what does not fit is written first.
void Emit(const char* bytes, int count);
void EmitText(const char* text);
void EmitNumber(int value);
// Writes what is held; false when standard output took not all of it. A
// slow reader is waited for; only a real failure (closed, full, too large
// for the file size limit, gone) counts. What is held is dropped either way,
// but for a block of gathered lines: one that fails ends the run
// (ConsoleFailed), which saves it on standard error.
bool WriteHeld();
// Writes what is held; a write that fails ends the run (ConsoleFailed).
void FlushScreen();
// Ends the run at once with kExitOutputFailed and one line on standard
// error, after the gathered block if one is held, the terminal restored.
[[noreturn]] void ConsoleFailed();
// Ends the run (ConsoleFailed) when standard output is a pipe or socket
// whose reader has gone: a deletion could not be told to anyone.
void EndIfReaderGone();
