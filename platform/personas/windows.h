// The Windows persona: banner tag "[Windows 64bit]", search mask 37h
// (hidden and system files are judged like any other), Windows' rule of
// name masks on long names (windows_wildcards.h), the parameters of a
// Windows command line (windows_command_line.h), an empty parameter kept,
// the deferred break (Ctrl-C or Ctrl-Break ends the run with "^C" and exit
// code 255, never between a deletion and its report line), the search held
// until it is ended.
#pragma once

#include "platform/personas/persona.h"

// The longest command line Windows hands a program is 32,767 UTF-16 units,
// at most three bytes each in UTF-8; each parameter takes at least one
// character and a separator.
inline constexpr int kWindowsCommandLineCapacity = 3 * 32767;
inline constexpr int kWindowsParameterCapacity = 16384;

// The whole command line, the program's name first, in UTF-8 (the system
// converts it from GetCommandLineW). A parameter longer than a text holds
// is refused (RefuseCommandLine), as is a line longer than the capacity.
void TakeCommandLine(const char* line);
