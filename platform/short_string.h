// ShortString: the one text type of agecut.
//
// A value of at most 255 single-byte characters whose length is stored with
// it, in the manner of a length-prefixed string. It never allocates: every
// text lives in the value itself, is copied when passed, and is trivially
// destructible. Any operation whose result would be longer than 255
// characters keeps the first 255 and drops the rest, silently.
//
// A copy takes the length and the characters in use, not the whole 255:
// the texts are mostly short names, and on a slow processor copying the
// unused rest each time a text is passed would be most of the program's
// work.
//
// Positions in the free routines below count from 1, as texts are counted in
// the program's messages ("the third character of the parameter").
#pragma once

#include <cstdint>
#include <cstring>

inline constexpr int kShortStringCapacity = 255;

struct ShortString {
  std::uint8_t length = 0;
  char chars[kShortStringCapacity];  // only the first length are meaningful

  ShortString() {}  // NOLINT: not "= default", which would zero all 256 bytes of "ShortString{}"
  ShortString(const ShortString& other) : length(other.length) { CopyChars(other); }
  ShortString& operator=(const ShortString& other) {
    if (this != &other) {
      length = other.length;
      CopyChars(other);
    }
    return *this;
  }
  // From a NUL-terminated text; the first 255 characters are kept.
  ShortString(const char* text);  // NOLINT: implicit on purpose, texts read as literals
  // From a buffer of count bytes (NULs included); the first 255 are kept.
  static ShortString FromBytes(const char* bytes, int count);
  static ShortString OfChar(char c);

  int Length() const { return length; }
  bool Empty() const { return length == 0; }
  // Character at 1-based position; 0 beyond the text.
  char At(int position) const {
    return position >= 1 && position <= length ? chars[position - 1] : '\0';
  }
  // Appends as much of other as fits.
  ShortString& operator+=(const ShortString& other);
  ShortString& operator+=(char c);

 private:
  void CopyChars(const ShortString& other) { std::memcpy(chars, other.chars, length); }
};

ShortString operator+(ShortString left, const ShortString& right);
ShortString operator+(ShortString left, char right);
inline bool operator==(const ShortString& left, const ShortString& right) {
  return left.length == right.length && std::memcmp(left.chars, right.chars, left.length) == 0;
}

// Up to count characters from 1-based position start; empty when start lies
// past the end, shorter when the text runs out.
ShortString Copy(const ShortString& text, int start, int count);
// The text without the character at 1-based position; unchanged when there
// is none.
ShortString DeleteChar(const ShortString& text, int position);
