/*
 * Builds, joins and cuts texts inside the fixed 255-byte buffer. Appending clips to the room left,
 * and cutting goes through FromBytes, which clamps its count, so length always fits its one byte.
 */
#include "platform/short_string.h"

#include <cstring>

ShortString::ShortString(const char* text) {
  // A null text gives the empty string, as length already starts at 0.
  if (text == nullptr) return;
  length = static_cast<std::uint8_t>(strnlen(text, kShortStringCapacity));
  std::memcpy(chars, text, length);
}

ShortString ShortString::FromBytes(const char* bytes, int count) {
  ShortString result;
  if (count > kShortStringCapacity) count = kShortStringCapacity;
  if (count < 0) count = 0;
  std::memcpy(result.chars, bytes, static_cast<size_t>(count));
  result.length = static_cast<std::uint8_t>(count);
  return result;
}

ShortString ShortString::OfChar(char c) { return FromBytes(&c, 1); }

ShortString& ShortString::operator+=(const ShortString& other) {
  int room = kShortStringCapacity - length;
  // With 250 characters held and 10 to add, room is 5, so the last 5 are dropped.
  int count = other.length < room ? other.length : room;
  std::memcpy(chars + length, other.chars, static_cast<size_t>(count));
  length = static_cast<std::uint8_t>(length + count);
  return *this;
}

ShortString& ShortString::operator+=(char c) {
  if (length < kShortStringCapacity) chars[length++] = c;
  return *this;
}

ShortString operator+(ShortString left, const ShortString& right) { return left += right; }

ShortString operator+(ShortString left, char right) { return left += right; }

ShortString Copy(const ShortString& text, int start, int count) {
  // A start below 1 becomes 1 without shortening count: start -2 with count 3 gives the first
  // three characters.
  if (start < 1) start = 1;
  if (start > text.Length() || count <= 0) return {};
  int available = text.Length() - start + 1;
  return ShortString::FromBytes(text.chars + start - 1, count < available ? count : available);
}

ShortString DeleteChar(const ShortString& text, int position) {
  if (position < 1 || position > text.Length()) return text;
  // For the last character the second Copy starts past the end and adds nothing.
  return Copy(text, 1, position - 1) + Copy(text, position + 1, kShortStringCapacity);
}
