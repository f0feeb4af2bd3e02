// UTF-16, the system's texts, and UTF-8, the program's: a name that cannot
// be carried whole either way is never handed on cut or changed.
#include "platform/systems/win32/win32.h"

bool Utf8OfWide(const wchar_t* wide, int count, ShortString& text) {
  text = ShortString();
  if (count == 0) return true;
  char bytes[kShortStringCapacity];
  int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, count, bytes, sizeof bytes, nullptr, nullptr);
  if (length <= 0) return false;
  text = ShortString::FromBytes(bytes, length);
  return true;
}

int WideOfUtf8(const ShortString& text, wchar_t* out, int capacity) {
  if (text.Empty()) {
    if (capacity < 1) return -1;
    out[0] = L'\0';
    return 0;
  }
  int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.chars, text.Length(), out, capacity - 1);
  if (units <= 0) return -1;
  out[units] = L'\0';
  return units;
}

bool Utf8OfWideLine(const wchar_t* wide, char* out, int capacity) {
  int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, out, capacity, nullptr, nullptr);
  return length > 0;
}
