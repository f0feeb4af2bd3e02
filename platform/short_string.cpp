#include "platform/short_string.h"

ShortString::ShortString(const char* text) {
  while (text != nullptr && text[length] != '\0' && length < kShortStringCapacity) {
    chars[length] = text[length];
    ++length;
  }
}

ShortString ShortString::FromBytes(const char* bytes, int count) {
  ShortString result;
  if (count > kShortStringCapacity) count = kShortStringCapacity;
  for (int i = 0; i < count; ++i) result.chars[i] = bytes[i];
  result.length = static_cast<std::uint8_t>(count < 0 ? 0 : count);
  return result;
}

ShortString ShortString::OfChar(char c) { return FromBytes(&c, 1); }

ShortString& ShortString::operator+=(const ShortString& other) {
  for (int i = 0; i < other.length && length < kShortStringCapacity; ++i) {
    chars[length++] = other.chars[i];
  }
  return *this;
}

ShortString& ShortString::operator+=(char c) {
  if (length < kShortStringCapacity) chars[length++] = c;
  return *this;
}

ShortString operator+(ShortString left, const ShortString& right) { return left += right; }

ShortString operator+(ShortString left, char right) { return left += right; }

bool operator==(const ShortString& left, const ShortString& right) {
  if (left.length != right.length) return false;
  for (int i = 0; i < left.length; ++i) {
    if (left.chars[i] != right.chars[i]) return false;
  }
  return true;
}

ShortString Copy(const ShortString& text, int start, int count) {
  if (start < 1) start = 1;
  if (start > text.Length() || count <= 0) return {};
  int available = text.Length() - start + 1;
  return ShortString::FromBytes(text.chars + start - 1, count < available ? count : available);
}

ShortString DeleteChar(const ShortString& text, int position) {
  if (position < 1 || position > text.Length()) return text;
  return Copy(text, 1, position - 1) + Copy(text, position + 1, kShortStringCapacity);
}
