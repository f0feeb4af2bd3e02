// The guard every console keeps: a control character it does not act on is
// drawn as "?", so that no text (a file name above all) can steer whatever
// shows the output.
#pragma once

inline constexpr char kStandIn = '?';

// Whether the console acts on the byte: 13 carriage return, 10 line feed,
// 8 backspace, 7 bell.
inline constexpr bool IsConsoleControl(unsigned char byte) {
  return byte == 13 || byte == 10 || byte == 8 || byte == 7;
}

// Whether the byte is a control character (00h-1Fh, 7Fh).
inline constexpr bool IsControlByte(unsigned char byte) { return byte < 32 || byte == 127; }

// Whether the byte is drawn as the stand-in: a control character the
// console does not act on.
inline constexpr bool DrawnAsStandIn(unsigned char byte) {
  return IsControlByte(byte) && !IsConsoleControl(byte);
}
