/*
 * Tests a counted string limited to 255 bytes at its edges: cutting, one-based positions, embedded
 * NULs and reuse of a longer target. Bytes turns results into std::string, so one comparison
 * covers length and content.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/short_string.h"
#include "tests/support/texts.h"

namespace {

using texts::Bytes;

TEST(ShortString, KeepsTheFirst255Characters) {
  std::string long_text(300, 'a');
  // Index 254 is position 255, the last one kept.
  long_text[254] = 'z';
  ShortString text(long_text.c_str());
  EXPECT_EQ(text.Length(), 255);
  EXPECT_EQ(text.At(255), 'z');
  EXPECT_EQ(text.At(256), '\0');

  ShortString left(std::string(200, 'l').c_str());
  ShortString right(std::string(100, 'r').c_str());
  ShortString joined = left + right;
  // Of 300 characters 255 fit: all 200 l's and 55 r's.
  EXPECT_EQ(Bytes(joined), std::string(200, 'l') + std::string(55, 'r'));
  EXPECT_EQ(Bytes(joined + 'x'), Bytes(joined));
}

TEST(ShortString, CopyAndDeleteCountFromOne) {
  ShortString text("abcdef");
  EXPECT_EQ(Bytes(Copy(text, 2, 3)), "bcd");
  EXPECT_EQ(Bytes(Copy(text, 5, 10)), "ef");
  EXPECT_EQ(Bytes(Copy(text, 7, 1)), "");
  // A start of 0 counts as 1, and the count stays whole.
  EXPECT_EQ(Bytes(Copy(text, 0, 2)), "ab");
  EXPECT_EQ(Bytes(DeleteChar(text, 1)), "bcdef");
  EXPECT_EQ(Bytes(DeleteChar(text, 6)), "abcde");
  EXPECT_EQ(Bytes(DeleteChar(text, 9)), "abcdef");
}

TEST(ShortString, HoldsAnyByte) {
  const char bytes[] = {'a', '\0', 'b'};
  ShortString text = ShortString::FromBytes(bytes, 3);
  EXPECT_EQ(text.Length(), 3);
  EXPECT_EQ(text.At(2), '\0');
  // A comparison that stopped at the NUL would find these equal.
  EXPECT_FALSE(text == ShortString("a"));
}

// A copy takes only the characters in use: whatever lay beyond them in
// the target before is no part of the text, and equality looks no further.
TEST(ShortString, CopiesAndComparesTheCharactersInUse) {
  const std::string full(255, 'f');
  ShortString longest(full.c_str());
  ShortString copied(longest);
  EXPECT_EQ(Bytes(copied), full);

  ShortString target(full.c_str());
  target = ShortString("ab");
  EXPECT_EQ(Bytes(target), "ab");
  EXPECT_TRUE(target == ShortString("ab"));
  // An f left from the old text may follow ab; the length must rule it out.
  EXPECT_FALSE(target == ShortString("abf"));
  target = longest;
  EXPECT_EQ(Bytes(target), full);

  ShortString& same = target;
  // Self-assignment must keep all 255 characters.
  target = same;
  EXPECT_EQ(Bytes(target), full);

  ShortString empty{};
  EXPECT_EQ(empty.Length(), 0);
  EXPECT_TRUE(ShortString(empty) == ShortString(""));
  target = empty;
  EXPECT_TRUE(target.Empty());
}

}  // namespace
