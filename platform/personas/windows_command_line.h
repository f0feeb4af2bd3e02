// Splitting a Windows command line into parameters, by the rules the
// Microsoft C runtime documents for a program's arguments.
//
// The program's name comes first: up to the next double quote when it
// begins with one, else up to the first blank or tab; it is no parameter.
// Then blanks and tabs separate parameters, and inside one:
// - a double quote begins or ends a quoted stretch, in which blanks and
//   tabs are text; inside a stretch, two double quotes give one;
// - 2n backslashes before a double quote give n backslashes, and the quote
//   acts as above; 2n+1 give n backslashes and a double quote as text;
// - other backslashes are text.
// A pair of double quotes with nothing around it is an empty parameter,
// which the program keeps (it asks for the usage text). The line is a
// NUL-terminated text in UTF-8; every character the rules act on is ASCII,
// so the other characters pass through whole.
#pragma once

// Writes the parameters into texts (each ended by a NUL; the buffer takes
// at least the line's length plus one) and where each begins into starts,
// at most capacity of them. Gives their number, or -1 when there are more
// than capacity.
int SplitWindowsCommandLine(const char* line, char* texts, char** starts, int capacity);
