#include "console/console.h"

#include <cstring>

#include "platform/platform.h"
#include "platform/shared/ascii.h"

namespace {

void ActOnColourCode(std::int32_t code) {
  if (code >= 1 && code <= 15) {
    SetForeground(static_cast<std::uint8_t>(code));
  } else if (code >= 16 && code <= 23) {
    SetBackground(static_cast<std::uint8_t>(code - 16));
  }
}

int DigitValue(char c, bool hexadecimal) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hexadecimal) return -1;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The value of the colour code whose "|" is chars[at], as StrToNum reads
// its pair (the one or two characters after it); two decimal digits, the
// form of the program's own messages, are read without forming the pair.
std::int32_t ColourCode(const char* chars, int length, int at) {
  int count = length - at - 1 < 2 ? length - at - 1 : 2;
  char tens = chars[at + 1];
  char ones = count == 2 ? chars[at + 2] : '\0';
  if (tens >= '0' && tens <= '9' && ones >= '0' && ones <= '9') return (tens - '0') * 10 + (ones - '0');
  return StrToNum(ShortString::FromBytes(chars + at + 1, count));
}

// Whether c is written as part of a run: neither the start of a colour code
// nor a control character, which goes to the console by itself.
bool InRun(char c) { return c != '|' && static_cast<unsigned char>(c) >= 32; }

// PipeWrite of the length characters at chars.
void WriteCoded(const char* chars, int length) {
  int at = 0;
  while (at < length) {
    if (chars[at] == '|') {
      // A "|" as the last character has no pair and acts on nothing; with one
      // character left, that character alone is the pair.
      if (at + 1 < length) ActOnColourCode(ColourCode(chars, length, at));
      at += 3;
      continue;
    }
    int end = at;
    while (end < length && InRun(chars[end])) ++end;
    if (end == at) {
      ConsoleWrite(chars[at]);
      ++at;
    } else {
      ConsoleWriteText(chars + at, end - at);
      at = end;
    }
  }
}

// PipeWriteLn of the length characters at chars: the text with its line end
// as one short string holds them. Where no colour code can begin in the
// last two characters and both line-end characters fit, the line end
// follows the text by itself.
void WriteCodedLine(const char* chars, int length) {
  bool apart = length <= kShortStringCapacity - 2 && (length < 1 || chars[length - 1] != '|') &&
               (length < 2 || chars[length - 2] != '|');
  if (apart) {
    WriteCoded(chars, length);
    ConsoleWrite('\r');
    ConsoleWrite('\n');
    return;
  }
  char line[kShortStringCapacity + 2];
  std::memcpy(line, chars, static_cast<std::size_t>(length));
  line[length] = '\r';
  line[length + 1] = '\n';
  WriteCoded(line, length + 2 < kShortStringCapacity ? length + 2 : kShortStringCapacity);
}

// A literal's length as a short string takes it: at most 255.
int LiteralLength(const char* text) {
  return text == nullptr ? 0 : static_cast<int>(strnlen(text, kShortStringCapacity));
}

}  // namespace

void PipeWrite(const ShortString& text) { WriteCoded(text.chars, text.Length()); }

void PipeWrite(const char* text) { WriteCoded(text, LiteralLength(text)); }

void PipeWriteLn(const ShortString& text) { WriteCodedLine(text.chars, text.Length()); }

void PipeWriteLn(const char* text) { WriteCodedLine(text, LiteralLength(text)); }

// The name is checked first and handed to the console in one piece.
void WriteName(const ShortString& text) {
  char checked[256];
  int length = text.Length();
  for (int position = 1; position <= length; ++position) {
    auto c = static_cast<unsigned char>(text.At(position));
    checked[position - 1] = c < 32 || c == 127 ? '?' : static_cast<char>(c);
  }
  ConsoleWriteText(checked, length);
}

void DrawRule(char c, std::uint8_t lastColumn, std::uint8_t colour) {
  SetForeground(colour);
  int column = CursorColumn();
  // The counter is not read back from the console: the line end follows the
  // character written while it stands at 80, wherever the console's own
  // wrapping has put the cursor.
  for (; column <= lastColumn; ++column) {
    ConsoleWrite(c);
    if (column == 80) ConsoleNewLine();
  }
}

ShortString LowerStr(const ShortString& text) {
  ShortString result = text;
  for (int i = 0; i < result.Length(); ++i) {
    result.chars[i] = AsciiLower(result.chars[i]);
  }
  return result;
}

ShortString NumToStr(std::int32_t value) {
  char digits[12];
  int count = 0;
  // Work on the magnitude as unsigned so that the most negative value has one.
  std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[count++] = '-';
  char text[12];
  for (int i = 0; i < count; ++i) text[i] = digits[count - 1 - i];
  return ShortString::FromBytes(text, count);
}

ShortString GroupedNumber(std::uint64_t value) {
  // Long division by 1000 over 16-bit limbs, most significant first: each
  // step divides a 32-bit value below 1000 x 65536, so no 64-bit division
  // is needed (a 16-bit target has none).
  std::uint16_t limbs[4] = {static_cast<std::uint16_t>(value >> 48), static_cast<std::uint16_t>(value >> 32),
                            static_cast<std::uint16_t>(value >> 16), static_cast<std::uint16_t>(value)};
  std::uint16_t groups[7];  // 2^64 has 20 digits
  int count = 0;
  bool rest = false;
  do {
    std::uint32_t remainder = 0;
    rest = false;
    for (std::uint16_t& limb : limbs) {
      std::uint32_t current = (remainder << 16) | limb;
      limb = static_cast<std::uint16_t>(current / 1000);
      remainder = current % 1000;
      rest = rest || limb != 0;
    }
    groups[count++] = static_cast<std::uint16_t>(remainder);
  } while (rest);
  ShortString text = NumToStr(groups[count - 1]);
  for (int i = count - 2; i >= 0; --i) {
    text += ',';
    if (groups[i] < 100) text += '0';
    if (groups[i] < 10) text += '0';
    text += NumToStr(groups[i]);
  }
  return text;
}

std::int32_t StrToNum(const ShortString& text) {
  int position = 1;
  const int length = text.Length();
  while (position <= length && text.At(position) == ' ') ++position;
  if (position > length) return 0;

  bool negative = false;
  if (text.At(position) == '+' || text.At(position) == '-') {
    negative = text.At(position) == '-';
    ++position;
    if (position > length) return 0;
  }
  bool hexadecimal = false;
  if (text.At(position) == '$') {
    hexadecimal = true;
    ++position;
    if (position > length) return 0;
  }

  std::uint64_t value = 0;
  int significantDigits = 0;
  for (; position <= length; ++position) {
    int digit = DigitValue(text.At(position), hexadecimal);
    if (digit < 0) return 0;
    if (hexadecimal) {
      if (value != 0 || digit != 0) ++significantDigits;
      if (significantDigits > 8) return 0;
      value = value * 16 + static_cast<std::uint64_t>(digit);
    } else {
      value = value * 10 + static_cast<std::uint64_t>(digit);
      // One past the largest magnitude is allowed only for the negative end.
      if (value > 2147483648ull) return 0;
    }
  }
  if (!hexadecimal && !negative && value > 2147483647ull) return 0;

  // Hexadecimal digits are a 32-bit two's-complement pattern; negation wraps
  // the same way.
  auto pattern = static_cast<std::uint32_t>(value);
  if (negative) pattern = 0u - pattern;
  return static_cast<std::int32_t>(pattern);
}
