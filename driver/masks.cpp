// Name masks: which entries of the directory are candidates at all.
//
// A shell that expands "*" hands over every name of the directory, so a run
// can carry tens of thousands of masks. Those without "*" or "?" are plain
// names: they go into a hash table (of their lower-cased text) in the
// platform's working storage, so each entry costs one lookup, not one
// comparison per mask. The table holds parameter numbers, never texts; a
// hit is confirmed against the parameter itself. The few masks with
// wildcards are kept in a list after the table and compared one by one.
//
// Layout of the working storage: slots of two words (the hash, then the
// parameter number, 0 for a free slot), at least twice as many slots as
// plain masks so that a probe ends soon at a free one; then the parameter
// numbers of the wildcard masks. Where the platform gives too little
// storage, every parameter is looked at for every entry: slower, the same
// answer.
#include "driver/driver.h"

#include "platform/shared/ascii.h"

namespace {

std::int32_t MaskCount = 0;  // masks among the parameters
bool Indexed = false;        // the table and the list below are in use
std::uint32_t* Words = nullptr;
std::uint32_t Slots = 0;
std::int32_t WildcardCount = 0;

bool HasWildcard(const ShortString& mask) {
  for (int i = 1; i <= mask.Length(); ++i) {
    if (mask.At(i) == '*' || mask.At(i) == '?') return true;
  }
  return false;
}

// FNV-1a over the folded characters: 32-bit products only.
std::uint32_t FoldedHash(const ShortString& text) {
  std::uint32_t hash = 2166136261u;
  for (int i = 1; i <= text.Length(); ++i) {
    hash ^= static_cast<unsigned char>(AsciiLower(text.At(i)));
    hash *= 16777619u;
  }
  return hash;
}

bool SameFolded(const ShortString& a, const ShortString& b) {
  if (a.Length() != b.Length()) return false;
  for (int i = 1; i <= a.Length(); ++i) {
    if (AsciiLower(a.At(i)) != AsciiLower(b.At(i))) return false;
  }
  return true;
}

bool AnyParameterMatches(const ShortString& name) {
  const int count = ArgCount();
  for (int index = 1; index <= count; ++index) {
    ShortString parameter = ArgText(index);
    if (IsMask(parameter) && MaskMatches(parameter, name)) return true;
  }
  return false;
}

bool IndexedMatch(const ShortString& name) {
  if (Slots > 0) {
    std::uint32_t hash = FoldedHash(name);
    for (std::uint32_t slot = hash % Slots; Words[2 * slot + 1] != 0; slot = slot + 1 == Slots ? 0 : slot + 1) {
      if (Words[2 * slot] == hash && SameFolded(ArgText(static_cast<int>(Words[2 * slot + 1])), name)) return true;
    }
  }
  const std::uint32_t* wildcards = Words + 2 * Slots;
  for (std::int32_t i = 0; i < WildcardCount; ++i) {
    if (MaskMatches(ArgText(static_cast<int>(wildcards[i])), name)) return true;
  }
  return false;
}

}  // namespace

bool IsMask(const ShortString& parameter) { return !parameter.Empty() && parameter.At(1) != '/'; }

bool MaskMatches(const ShortString& mask, const ShortString& name) {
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

void IndexMasks() {
  const int count = ArgCount();
  std::int32_t plain = 0;
  MaskCount = WildcardCount = 0;
  Slots = 0;
  Indexed = false;
  for (int index = 1; index <= count; ++index) {
    ShortString parameter = ArgText(index);
    if (!IsMask(parameter)) continue;
    ++MaskCount;
    if (HasWildcard(parameter)) {
      ++WildcardCount;
    } else {
      ++plain;
    }
  }
  if (MaskCount == 0) return;

  std::int32_t words = 0;
  Words = ParameterWorkspace(words);
  if (Words == nullptr || words < WildcardCount || (words - WildcardCount) / 2 < 2 * plain) return;
  Slots = plain > 0 ? static_cast<std::uint32_t>((words - WildcardCount) / 2) : 0;
  for (std::uint32_t slot = 0; slot < Slots; ++slot) Words[2 * slot + 1] = 0;
  std::uint32_t* wildcards = Words + 2 * Slots;
  std::int32_t listed = 0;
  for (int index = 1; index <= count; ++index) {
    ShortString parameter = ArgText(index);
    if (!IsMask(parameter)) continue;
    if (HasWildcard(parameter)) {
      wildcards[listed++] = static_cast<std::uint32_t>(index);
      continue;
    }
    std::uint32_t hash = FoldedHash(parameter);
    std::uint32_t slot = hash % Slots;
    while (Words[2 * slot + 1] != 0) slot = slot + 1 == Slots ? 0 : slot + 1;
    Words[2 * slot] = hash;
    Words[2 * slot + 1] = static_cast<std::uint32_t>(index);
  }
  Indexed = true;
}

bool NameSelected(const ShortString& name) {
  if (MaskCount == 0) return true;
  return Indexed ? IndexedMatch(name) : AnyParameterMatches(name);
}
