#include "tests/support/output_checks.h"

#include <cctype>

namespace checks {
namespace {

unsigned ByteAt(const std::string& text, size_t i) {
  return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
}

// Length of the well-formed UTF-8 sequence at text[i], or 0.
size_t SequenceLength(const std::string& text, size_t i) {
  unsigned lead = ByteAt(text, i);
  size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length == 0) return 0;
  unsigned second = ByteAt(text, i + 1);
  unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  if (second < low || second > high) return 0;
  for (size_t k = 2; k < length; ++k) {
    if (ByteAt(text, i + k) < 0x80 || ByteAt(text, i + k) > 0xBF) return 0;
  }
  return length;
}

// Length of one of the program's own sequences at text[i], or 0.
size_t OwnSequenceLength(const std::string& text, size_t i) {
  if (ByteAt(text, i) != 27 || ByteAt(text, i + 1) != '[') return 0;
  size_t j = i + 2;
  while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == ';')) ++j;
  return j < text.size() && (text[j] == 'm' || text[j] == 'C') ? j + 1 - i : 0;
}

// U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069: they can make a
// text read reversed.
bool IsBidiControl(const std::string& text, size_t i) {
  unsigned a = ByteAt(text, i), b = ByteAt(text, i + 1), c = ByteAt(text, i + 2);
  if (a == 0xD8 && b == 0x9C) return true;
  if (a != 0xE2) return false;
  return (b == 0x80 && (c == 0x8E || c == 0x8F || (c >= 0xAA && c <= 0xAE))) || (b == 0x81 && c >= 0xA6 && c <= 0xA9);
}

}  // namespace

size_t FirstSteeringByte(const std::string& output, bool onTerminal) {
  for (size_t i = 0; i < output.size();) {
    unsigned c = ByteAt(output, i);
    if (onTerminal) {
      if (size_t own = OwnSequenceLength(output, i)) {
        i += own;
        continue;
      }
      if (c == '\r') {
        ++i;
        continue;
      }
    }
    if ((c < 32 && c != '\n') || c == 127) return i;
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t length = SequenceLength(output, i);
    if (length == 0) {
      if (c <= 0x9F) return i;  // a lone C1 byte
      ++i;
      continue;
    }
    if (c == 0xC2 && ByteAt(output, i + 1) <= 0x9F) return i;  // U+0080-U+009F
    if (IsBidiControl(output, i)) return i;
    i += length;
  }
  return std::string::npos;
}

}  // namespace checks
