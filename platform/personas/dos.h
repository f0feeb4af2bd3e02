// The DOS persona: banner tag "[DOS 16bit]", search mask 3Fh, DOS's masks
// (fields of name and extension), the parameters as a DOS command tail of at
// most 127 characters, the break that waits for a report line and ends with
// 255, the search released when it runs out.
#pragma once

#include "platform/personas/command_tail.h"
#include "platform/personas/persona.h"

// The command tail as the program segment prefix holds it: length
// characters (at most kCommandTailCapacity are read).
void TakeCommandTail(const char* tail, int length);
