// The console operations every system has alike: ConsoleNewLine,
// SetForeground and SetBackground (platform.h) are defined once, in
// console_ops.cpp, over the text attribute a system keeps.
#pragma once

#include <cstdint>

// The text attribute the system's console draws the next character in.
// Every system defines it; the shared operations change it in place.
std::uint8_t& ConsoleAttribute();
