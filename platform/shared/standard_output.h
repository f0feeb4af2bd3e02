// Standard output of a real text-mode system (real DOS, OS/2). On the
// console it is the text screen itself, in colour. Redirected (to a file, a
// pipe, a device other than the console) it is handle 1 as plain text: line
// ends are CR LF, bell, backspace and a lone carriage return leave no byte,
// and output is held at most until a line end, a key read or the exit. On
// either, a control character other than those four is shown as "?", so no
// text can steer whatever displays it.
//
// Defined once in standard_output.cpp; each system supplies the screen and
// the write to handle 1 (below), decides whether its standard output is
// redirected, and writes its ConsoleWrite over StandardOutputPut, adding
// where its break key is acted on.
#pragma once

#include <cstdint>

// ---- supplied by the system -------------------------------------------------

// 13 to column 1, 10 one line down, 8 one column left (not past column 1),
// 7 the bell; any other byte is drawn in attribute, wrapping after the last
// column and scrolling below the last line. The cursor follows at once.
void ScreenPut(char c, std::uint8_t attribute);
// The cursor's column, 1 for the leftmost.
std::uint8_t ScreenColumn();
// The attribute of the cell under the cursor at start, blink bit cleared.
std::uint8_t ScreenStartAttribute();
// Writes count bytes (1 to 128) to handle 1; true only if all were written.
bool WriteStandardOutput(const char* bytes, int count);
// The same to handle 2, standard error, as it is: the console's or a file.
bool WriteStandardError(const char* bytes, int count);
// Ends the process with code; nothing is flushed.
[[noreturn]] void Terminate(std::uint8_t code);

// ---- shared -------------------------------------------------------------------

// Takes the system's answer once, at start, after the screen has started:
// whether standard output is redirected. The attribute in force becomes the
// screen's (ScreenStartAttribute).
void StandardOutputStart(bool redirected);
// Writes c as ConsoleWrite of platform.h does, in the attribute in force,
// and gives the byte written: c, or the stand-in.
char StandardOutputPut(char c);
// Redirected output only: shows the line written since the last line end on
// the screen, and keeps showing what follows until the next line end, so
// that a question is seen by whoever answers it.
void ShowLineBeingAnswered();
// Writes redirected output held back; a failed write ends the run.
void FlushOutput();
// Last words of a run ended from inside the program: text on standard
// output and, when that is redirected, on the screen as well; what was held
// back and fits is written with it, a failed write is ignored.
void WriteLastWords(const char* text);
// Ends the run at once after a failed console write or file close: the
// message on the screen, exit code kExitOutputFailed (platform/exit_codes.h).
[[noreturn]] void FailRun(const char* message);
