// Windows' rule of name masks: the mask is read as the search reads it (its
// "?", "*" before a dot and dots before a wildcard or at the end become the
// DOS forms), then matched over every position of the name at once, one
// mask token after the other, so no mask can take longer than its length
// times the name's.
#include "platform/personas/windows_wildcards.h"

#include "platform/shared/ascii.h"

namespace {

enum class Token : unsigned char { kLiteral, kStar, kDosStar, kDosQuestion, kDosDot };

Token TokenAt(const ShortString& mask, int position) {
  char c = mask.At(position);
  char next = mask.At(position + 1);
  if (c == '?') return Token::kDosQuestion;
  if (c == '*') return next == '.' ? Token::kDosStar : Token::kStar;
  if (c == '.' && (next == '?' || next == '*' || position == mask.Length())) return Token::kDosDot;
  return Token::kLiteral;
}

}  // namespace

bool WindowsWildcardsMatch(const ShortString& mask, const ShortString& name) {
  const int length = name.Length();
  int lastDot = 0;  // 1-based position of the name's last dot, 0 for none
  for (int j = 1; j <= length; ++j) {
    if (name.At(j) == '.') lastDot = j;
  }
  // reached[j]: the tokens so far can take exactly the first j characters.
  bool reached[kShortStringCapacity + 1] = {};
  bool next[kShortStringCapacity + 1];
  reached[0] = true;
  for (int i = 1; i <= mask.Length(); ++i) {
    Token token = TokenAt(mask, i);
    char wanted = AsciiUpper(mask.At(i));
    for (int j = 0; j <= length; ++j) next[j] = false;
    bool running = false;  // a star that can take the character at j + 1
    for (int j = 0; j <= length; ++j) {
      char c = j < length ? name.At(j + 1) : '\0';
      switch (token) {
        case Token::kLiteral:
          if (reached[j] && j < length && AsciiUpper(c) == wanted) next[j + 1] = true;
          break;
        case Token::kStar:
          running = running || reached[j];
          next[j] = next[j] || running;
          break;
        case Token::kDosStar:
          running = running || reached[j];
          next[j] = next[j] || running;
          // It never takes the last dot: what follows it must.
          if (j + 1 == lastDot) running = false;
          break;
        case Token::kDosQuestion:
          if (!reached[j]) break;
          if (j < length && c != '.') {
            next[j + 1] = true;
          } else {
            next[j] = true;
          }
          break;
        case Token::kDosDot:
          if (!reached[j]) break;
          if (j < length && c == '.') next[j + 1] = true;
          if (j == length) next[j] = true;
          break;
      }
    }
    for (int j = 0; j <= length; ++j) reached[j] = next[j];
  }
  return reached[length];
}
