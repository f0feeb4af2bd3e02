// A DOS command tail: the parameters of a DOS program, as one line of at
// most 127 characters. Parameters are the runs of characters above 20h;
// blanks, tabs and every other control character separate them, and there
// is no quoting. Shared by the DOS program and its stand-in on the host.
#pragma once

#include <cstdint>

#include "platform/short_string.h"

inline constexpr int kCommandTailCapacity = 127;

// How many parameters the tail of length characters holds.
int TailParameterCount(const char* tail, int length);
// Parameter index of the tail, counted from 1; empty beyond the count.
ShortString TailParameter(const char* tail, int length, int index);

// Room for the driver's working storage of each parameter a tail can hold
// (at most 64), for the platforms' ParameterWorkspace.
inline constexpr int kTailParameterCapacity = (kCommandTailCapacity + 1) / 2;
