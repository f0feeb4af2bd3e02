// The platform routines that involve no system.
#include <gtest/gtest.h>

#include "platform/shared/attribute.h"
#include "platform/platform.h"
#include "platform/systems/fake/fake_platform.h"

namespace {

TEST(Platform, UnpackStampGivesTheFields) {
  // The high word 0x279F holds 19 years from 1980, month 12 and day 31; the low word 0xBF7D holds
  // hour 23, minute 59 and 29 two-second units, hence 58.
  UnpackedStamp stamp = UnpackStamp(0x279FBF7Du);
  EXPECT_EQ(stamp.year, 1999);
  EXPECT_EQ(stamp.month, 12);
  EXPECT_EQ(stamp.day, 31);
  EXPECT_EQ(stamp.hour, 23);
  EXPECT_EQ(stamp.minute, 59);
  EXPECT_EQ(stamp.second, 58);
  UnpackedStamp first = UnpackStamp(fake::Stamp(1980, 1, 1, 0, 0, 0));
  EXPECT_EQ(first.year, 1980);
  EXPECT_EQ(first.month, 1);
  EXPECT_EQ(first.day, 1);
  // Nothing is clamped: seven year bits give 1980 + 127, four month bits 15, and five second bits
  // 31 * 2 = 62.
  UnpackedStamp last = UnpackStamp(0xFFFFFFFFu);  // every field at its widest
  EXPECT_EQ(last.year, 2107);
  EXPECT_EQ(last.month, 15);
  EXPECT_EQ(last.day, 31);
  EXPECT_EQ(last.second, 62);
}

TEST(Platform, UpperCharFoldsOnlyAToZ) {
  EXPECT_EQ(UpperChar('y'), 'Y');
  EXPECT_EQ(UpperChar('n'), 'N');
  EXPECT_EQ(UpperChar('Y'), 'Y');
  // The ASCII neighbours of z and a, where a range test off by one would show.
  EXPECT_EQ(UpperChar('{'), '{');
  EXPECT_EQ(UpperChar('`'), '`');
  EXPECT_EQ(UpperChar('\0'), '\0');
  EXPECT_EQ(UpperChar(static_cast<char>(0xE9)), static_cast<char>(0xE9));
}

TEST(Platform, AttributeArithmetic) {
  EXPECT_EQ(WithForeground(0x07, 15), 0x0F);
  EXPECT_EQ(WithForeground(0xF7, 12), 0x7C);  // keeps the background, clears blink
  EXPECT_EQ(WithForeground(0x07, 0x1C), 0x8C);  // above 15: its low bits and blink
  // Blink (bit 7) and the foreground stay; only bits 4 to 6 change.
  EXPECT_EQ(WithBackground(0x8F, 4), 0xCF);
  EXPECT_EQ(WithBackground(0x47, 9), 0x17);  // background wraps at 8
}

}  // namespace
