#include "platform/personas/wildcards.h"

#include "platform/shared/ascii.h"

namespace {

// Position of the last dot, 0 when there is none.
int LastDot(const ShortString& text) {
  for (int i = text.Length(); i >= 1; --i) {
    if (text.At(i) == '.') return i;
  }
  return 0;
}

// A mask of more than one dot with a wildcard in it: DOS takes a name as
// one name field and one extension, and its DEL finds no file at all for
// "*.*.*", "*.TXT." or "*..". Without a wildcard such a mask still names
// the one file spelt so (a host name that a shell's expansion handed
// over), which no DOS directory can hold.
bool SeveralDotsAndAWildcard(const ShortString& mask) {
  int dots = 0;
  bool wildcard = false;
  for (int i = 1; i <= mask.Length(); ++i) {
    char c = mask.At(i);
    if (c == '.') ++dots;
    if (c == '*' || c == '?') wildcard = true;
  }
  return dots > 1 && wildcard;
}

// One field of each: the characters from first to last (1-based, last <
// first for an empty field). Beyond its last character a field is padding.
struct Field {
  const ShortString& text;
  int first, last;
  int Length() const { return last - first + 1; }
  char At(int i) const { return text.At(first + i); }
};

bool FieldMatches(const Field& mask, const Field& name) {
  for (int i = 0; i < mask.Length() || i < name.Length(); ++i) {
    if (i >= mask.Length()) return false;  // a name character against padding
    char m = mask.At(i);
    if (m == '*') return true;
    if (m == '?') continue;
    if (i >= name.Length() || AsciiLower(m) != AsciiLower(name.At(i))) return false;
  }
  return true;
}

}  // namespace

bool RunningWildcardsMatch(const ShortString& mask, const ShortString& name) {
  if (mask == "*.*") return true;
  // On a mismatch after a "*", that "*" takes one more character and the
  // rest of the mask is tried again from there.
  int m = 1, n = 1, star = 0, starName = 0;
  while (n <= name.Length()) {
    char c = mask.At(m);
    if (m <= mask.Length() && c == '*') {
      star = m++;
      starName = n;
    } else if (m <= mask.Length() && (c == '?' || AsciiLower(c) == AsciiLower(name.At(n)))) {
      ++m;
      ++n;
    } else if (star != 0) {
      m = star + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m <= mask.Length() && mask.At(m) == '*') ++m;
  return m > mask.Length();
}

bool DosWildcardsMatch(const ShortString& mask, const ShortString& name) {
  if (SeveralDotsAndAWildcard(mask)) return false;
  const int maskDot = LastDot(mask), nameDot = LastDot(name);
  const int maskEnd = maskDot == 0 ? mask.Length() : maskDot - 1;
  const int nameEnd = nameDot == 0 ? name.Length() : nameDot - 1;
  if (!FieldMatches(Field{mask, 1, maskEnd}, Field{name, 1, nameEnd})) return false;
  Field maskExtension{mask, maskDot == 0 ? 1 : maskDot + 1, maskDot == 0 ? 0 : mask.Length()};
  Field nameExtension{name, nameDot == 0 ? 1 : nameDot + 1, nameDot == 0 ? 0 : name.Length()};
  return FieldMatches(maskExtension, nameExtension);
}
