// What the host console may send out, whatever the names it shows: no byte
// that could steer a terminal.
#pragma once

#include <string>

namespace checks {

// The position of the first byte of output that could act on a terminal, or
// std::string::npos. Never allowed: control characters but the line feed,
// DEL, C1 controls (U+0080 to U+009F, and bytes 80h-9Fh outside a
// well-formed UTF-8 sequence), bidirectional controls. On a terminal the carriage return and the
// program's own colour and cursor sequences (ESC [ digits and ";" then "m"
// or "C") are allowed too.
size_t FirstSteeringByte(const std::string& output, bool onTerminal);

}  // namespace checks
