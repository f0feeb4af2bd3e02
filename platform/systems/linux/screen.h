// The console output, and the last words of a break.
#pragma once

// Decides how standard output is drawn: as a text screen on a terminal
// (colours unless NO_COLOR is set), as plain text elsewhere; a closed
// standard output is a console that fails at its first write.
void ScreenStart(bool outputClosed);
// The held start of a UTF-8 sequence goes out as it is (or as stand-ins).
void ReleasePendingCharacter();
// Brings the terminal back to its default colours, if they were changed.
void ResetColours();
// The last words of a run ended by the break key: what is held, "^C" and a
// line end, the default colours; a failure to write them is ignored.
void WriteBreakWords();
// EndByBreak of the break gate (platform/shared/break_gate.h) is defined
// here: the terminal restored, the break's last words, exit code 255.
