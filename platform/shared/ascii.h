// The ASCII case folds: only A to Z and a to z change, every other byte
// (an accented letter of any code page or a UTF-8 byte above all) stays.
#pragma once

inline constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
