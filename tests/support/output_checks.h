// What the host console may send out, whatever the names it shows: no byte
// that could steer a terminal, nothing that shows as nothing.
#pragma once

#include <string>

namespace checks {

// The position of the first byte of output that could act on a terminal or
// make two names look alike, or std::string::npos. Never allowed: control
// characters but the line feed, DEL, bytes outside well-formed UTF-8, and
// the characters the host console draws as "?" (invisible.h: C1 controls,
// bidirectional controls, U+2028, U+2029, format characters and the other
// characters that show as nothing). On a terminal the carriage return and
// the program's own colour and cursor sequences (ESC [ digits and ";" then
// "m" or "C") are allowed too.
size_t FirstSteeringByte(const std::string& output, bool onTerminal);

}  // namespace checks
