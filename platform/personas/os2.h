// The OS/2 persona: banner tag "[OS/2 32bit]", search mask 37h, masks whose
// "*" runs across dots, each parameter as the system delivers it, the break
// that ends the process, the search held until it is ended.
#pragma once

#include "platform/personas/persona.h"

// The longest command line taken, and the most parameters it can hold.
inline constexpr int kCommandLineCapacity = 32768;
inline constexpr int kCommandLineParameterCapacity = kCommandLineCapacity / 2;

// The arguments of an OS/2 command line, as the information block of the
// process holds them behind the program's name: a NUL-terminated text.
// Blanks, tabs and the other characters up to 20h separate parameters; a
// stretch in double quotes stays in one parameter, without the quotes, and
// a pair of quotes with nothing around it gives no parameter, as OS/2
// programs split their command lines. A line longer
// than kCommandLineCapacity is refused whole (RefuseCommandLine), as is a
// parameter longer than a text holds.
void TakeCommandLine(const char* line);
