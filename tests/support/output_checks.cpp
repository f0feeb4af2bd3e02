/*
 * Walks the output from the front, stepping over one accepted unit at a time, and stops at the
 * first that is not allowed. Bytes from 0x80 up must pass SequenceLength before CharacterAt
 * decodes them, since the decoder checks nothing itself.
 */
#include "tests/support/output_checks.h"

#include <cctype>

#include "platform/shared/invisible.h"

namespace checks {
namespace {

// Past the end this gives 0, which is no continuation byte, so a sequence cut short fails the
// range checks below.
unsigned ByteAt(const std::string& text, size_t i) {
  return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
}

// Length of the well-formed UTF-8 sequence at text[i], or 0.
size_t SequenceLength(const std::string& text, size_t i) {
  unsigned lead = ByteAt(text, i);
  size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length == 0) return 0;
  unsigned second = ByteAt(text, i + 1);
  // These bounds on the second byte refuse overlong forms (E0, F0), surrogates (ED) and values
  // above U+10FFFF (F4).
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
  // For ESC [ 1 ; 3 1 m, j stops at i + 6 and the length is 7.
  return j < text.size() && (text[j] == 'm' || text[j] == 'C') ? j + 1 - i : 0;
}

// The character of the well-formed sequence of length bytes at text[i].
char32_t CharacterAt(const std::string& text, size_t i, size_t length) {
  // E2 80 AE gives 0x2, then 0x80, then 0x202E.
  char32_t character = ByteAt(text, i) & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
  for (size_t k = 1; k < length; ++k) character = (character << 6) | (ByteAt(text, i + k) & 0x3F);
  return character;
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
    if (length == 0) return i;  // not well-formed UTF-8
    if (InvisibleOrSteering(CharacterAt(output, i, length))) return i;
    i += length;
  }
  return std::string::npos;
}

}  // namespace checks
