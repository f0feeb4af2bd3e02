/*
 * Splits the tail afresh on each call, so counting and fetching share one scan and agree on every
 * parameter's bounds.
 */
#include "platform/personas/command_tail.h"

namespace {

// Without the cast, characters above 7Fh would separate wherever char is signed.
bool Separates(char c) { return static_cast<unsigned char>(c) <= 32; }

// Finds parameter index (from 1); false when there are fewer.
bool FindParameter(const char* tail, int length, int index, int& start, int& end) {
  int position = 0;
  for (int found = 0; position < length;) {
    while (position < length && Separates(tail[position])) ++position;
    // Trailing separators end here and add no parameter.
    if (position == length) break;
    start = position;
    while (position < length && !Separates(tail[position])) ++position;
    end = position;
    if (++found == index) return true;
  }
  return false;
}

}  // namespace

int TailParameterCount(const char* tail, int length) {
  int count = 0;
  int start = 0, end = 0;
  while (FindParameter(tail, length, count + 1, start, end)) ++count;
  return count;
}

ShortString TailParameter(const char* tail, int length, int index) {
  int start = 0, end = 0;
  if (index < 1 || !FindParameter(tail, length, index, start, end)) return {};
  // end is one past the last character: " /P" gives 1 and 3, so two characters.
  return ShortString::FromBytes(tail + start, end - start);
}
