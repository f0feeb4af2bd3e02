// The colour-code writer, the rule and the text conversions, on the fake
// console (which keeps the attribute of every character).
#include <string>

#include <gtest/gtest.h>

#include "console/console.h"
#include "platform/systems/fake/fake_platform.h"
#include "tests/support/texts.h"

namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { fake::Reset(); }
};

using texts::Bytes;

TEST(StrToNum, ReadsNumbersAndRefusesEverythingElse) {
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"", 0},          {"   ", 0},       {"abc", 0},      {"12x", 0},         {" 5", 5},
      {"5 ", 0},        {"+5", 5},        {"-5", -5},      {"007", 7},         {"$1F", 31},
      {"$1f", 31},      {"-$10", -16},    {"+", 0},        {"-", 0},           {"$", 0},
      {"2147483647", 2147483647},         {"2147483648", 0},                   {"-2147483648", -2147483647 - 1},
      {"-2147483649", 0},                 {"$FFFFFFFF", -1},                   {"$000000010", 16},
      {"$100000000", 0},                  {"\t5", 0},      {"+-5", 0},         {"$+5", 0},
      {"99999999999999999999", 0},        {"1234", 1234},  {"- 5", 0},         {"$g", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToNum(c.text), c.value) << "text '" << c.text << "'";
}

TEST(TextConversions, LowerStrFoldsOnlyAToZ) {
  EXPECT_EQ(Bytes(LowerStr("/D:30")), "/d:30");
  EXPECT_EQ(Bytes(LowerStr("AZaz@[`{09")), "azaz@[`{09");
  EXPECT_EQ(Bytes(LowerStr("\xC4\xD6\xDC")), "\xC4\xD6\xDC");
}

TEST(TextConversions, NumToStrIsPlainDecimal) {
  EXPECT_EQ(Bytes(NumToStr(0)), "0");
  EXPECT_EQ(Bytes(NumToStr(-5)), "-5");
  EXPECT_EQ(Bytes(NumToStr(7)), "7");
  EXPECT_EQ(Bytes(NumToStr(1999)), "1999");
  EXPECT_EQ(Bytes(NumToStr(2147483647)), "2147483647");
  EXPECT_EQ(Bytes(NumToStr(-2147483647 - 1)), "-2147483648");
}

TEST(TextConversions, GroupedNumberSeparatesThousands) {
  struct Case {
    std::uint64_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {1, "1"},
      {999, "999"},
      {1000, "1,000"},
      {1001, "1,001"},
      {34567, "34,567"},
      {65535, "65,535"},
      {65536, "65,536"},
      {1000000, "1,000,000"},
      {4294967295u, "4,294,967,295"},
      {4294967296u, "4,294,967,296"},        // past 4 GiB
      {6000000000u, "6,000,000,000"},        // a 6 GB file
      {1000000000000000000u, "1,000,000,000,000,000,000"},
      {18446744073709551615u, "18,446,744,073,709,551,615"},
  };
  for (const Case& c : cases) EXPECT_EQ(Bytes(GroupedNumber(c.value)), c.text) << c.value;
}

// Each case: the text handed to PipeWrite, what is shown with attribute
// changes marked, starting from light grey on black (07).
TEST_F(ConsoleTest, PipeWriteActsOnCodesAndNeverShowsThem) {
  struct Case {
    const char* text;
    const char* shown;
    std::uint8_t attributeAfter;
  } cases[] = {
      {"|07", "", 0x07},
      {"abc|", "{07}abc", 0x07},
      {"abc|1", "{07}abc", 0x01},
      {"|1x", "", 0x07},
      {"|$F", "", 0x0F},
      {"| 9", "", 0x09},
      {"|+4", "", 0x04},
      {"|-1", "", 0x07},
      {"||07", "{07}7", 0x07},
      {"|00", "", 0x07},
      {"|24|50|99", "", 0x07},
      {"|16", "", 0x07},
      {"|20", "", 0x47},
      {"|23|16", "", 0x07},
      {"a|12b|15c", "{07}a{0C}b{0F}c", 0x0F},
      {"|21x|03y", "{57}x{53}y", 0x53},
      {"|15|", "", 0x0F},
  };
  // A literal is written as the short string made of it.
  for (const Case& c : cases) {
    for (bool literal : {true, false}) {
      fake::Reset();
      if (literal) {
        PipeWrite(c.text);
      } else {
        PipeWrite(ShortString(c.text));
      }
      EXPECT_EQ(fake::ColouredText(), c.shown) << "text '" << c.text << "'" << (literal ? ", a literal" : "");
      EXPECT_EQ(fake::Fake().attribute, c.attributeAfter) << "text '" << c.text << "'" << (literal ? ", a literal" : "");
    }
  }
}

TEST_F(ConsoleTest, ForegroundCodeKeepsBackgroundAndClearsBlink) {
  fake::Fake().attribute = 0xF0;  // blink, background 7, foreground 0
  PipeWrite("|12x");
  EXPECT_EQ(fake::ColouredText(), "{7C}x");
}

TEST_F(ConsoleTest, PipeWriteLnLineEndCanBeSwallowed) {
  PipeWriteLn("ab|");
  EXPECT_EQ(fake::Text(), "ab");  // the line end was the code's pair

  fake::Reset();
  PipeWriteLn("ab|1");
  EXPECT_EQ(fake::Text(), "ab\n");  // "1" and CR are the pair; LF is written
  EXPECT_EQ(fake::Fake().attribute, 0x07);  // "1\r" is not a number

  fake::Reset();
  PipeWriteLn("ok");
  EXPECT_EQ(fake::Text(), "ok\r\n");
}

TEST_F(ConsoleTest, PipeWriteLnOfLongTextsLosesTheLineEnd) {
  PipeWriteLn(ShortString(std::string(254, 'x').c_str()));
  EXPECT_EQ(fake::Text(), std::string(254, 'x') + "\r");

  fake::Reset();
  PipeWriteLn(ShortString(std::string(255, 'y').c_str()));
  EXPECT_EQ(fake::Text(), std::string(255, 'y'));  // written once, no line end

  fake::Reset();
  PipeWrite(ShortString((std::string(253, 'z') + "|12").c_str()));
  // Cut to 255 characters, the code keeps "|1", a pair of one character.
  EXPECT_EQ(fake::Text(), std::string(253, 'z'));
  EXPECT_EQ(fake::Fake().attribute, 0x01);

  // A literal is cut as the short string made of it would be.
  fake::Reset();
  PipeWrite((std::string(253, 'z') + "|12").c_str());
  EXPECT_EQ(fake::Text(), std::string(253, 'z'));
  EXPECT_EQ(fake::Fake().attribute, 0x01);
  fake::Reset();
  PipeWriteLn((std::string(253, 'w') + "|").c_str());
  EXPECT_EQ(fake::Text(), std::string(253, 'w'));  // the code's pair is the line end
  fake::Reset();
  PipeWriteLn(std::string(300, 'v').c_str());
  EXPECT_EQ(fake::Text(), std::string(255, 'v'));
}

TEST_F(ConsoleTest, ColourChangesFallBetweenCharacters) {
  PipeWrite("|15[|08-|07]");
  ASSERT_EQ(fake::Fake().written.size(), 3u);
  EXPECT_EQ(fake::Fake().written[0].attribute, 0x0F);
  EXPECT_EQ(fake::Fake().written[1].attribute, 0x08);
  EXPECT_EQ(fake::Fake().written[2].attribute, 0x07);
}

TEST_F(ConsoleTest, WriteNameShowsTextAsItIs) {
  WriteName("a|12b\x1b[31m\r\n\t\x7f|");
  EXPECT_EQ(fake::ColouredText(), "{07}a|12b?[31m????|");
}

TEST_F(ConsoleTest, DrawRuleFromColumnOneFillsTheLineAndLeavesAnEmptyOne) {
  DrawRule('-', 80, 8);
  std::string text = fake::Text();
  EXPECT_EQ(text, std::string(80, '-') + "\r\n");
  for (const fake::Cell& cell : fake::Fake().written) EXPECT_EQ(cell.attribute, 0x08);
  EXPECT_EQ(fake::Fake().attribute, 0x08);
}

TEST_F(ConsoleTest, DrawRuleCases) {
  // From column 70 to 90: 21 characters, the 11th followed by a line end.
  fake::Fake().column = 70;
  fake::Fake().width = 120;
  DrawRule('=', 90, 3);
  EXPECT_EQ(fake::Text(), std::string(11, '=') + "\r\n" + std::string(10, '='));

  // Below 80 there is never a line end.
  fake::Reset();
  DrawRule('-', 40, 8);
  EXPECT_EQ(fake::Text(), std::string(40, '-'));

  // Past the last column: nothing drawn, the colour still set.
  fake::Reset();
  fake::Fake().column = 50;
  DrawRule('-', 20, 12);
  EXPECT_EQ(fake::Text(), "");
  EXPECT_EQ(fake::Fake().attribute, 0x0C);

  // A last column of 255 is reached without the counter wrapping.
  fake::Reset();
  fake::Fake().width = 255;
  DrawRule('.', 255, 7);
  EXPECT_EQ(fake::Text(), std::string(80, '.') + "\r\n" + std::string(175, '.'));
}

}  // namespace
