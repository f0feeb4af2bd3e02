// The UTF-8 consoles' reader over a recording console: which calls it makes,
// in which attribute. What each byte sequence is drawn as is the host
// console's suite (tests/host/screen_test.cpp).
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/shared/utf8_cells.h"

namespace {

std::string Drawn;  // cells as "[bytes:attribute]", controls as "<code>"

void RecordCell(const unsigned char* bytes, int count, std::uint8_t attribute) {
  Drawn += "[" + std::string(reinterpret_cast<const char*>(bytes), count) + ":" + std::to_string(attribute) + "]";
}

void RecordControl(unsigned char byte) { Drawn += "<" + std::to_string(byte) + ">"; }

constexpr Utf8Drawing kRecorder = {RecordCell, RecordControl};

struct Write {
  std::string bytes;
  std::uint8_t attribute;
};

std::string Read(Utf8Reader& reader, std::initializer_list<Write> writes) {
  Drawn.clear();
  for (const Write& write : writes) {
    for (char c : write.bytes) Utf8Read(reader, static_cast<unsigned char>(c), write.attribute, kRecorder);
  }
  return Drawn;
}

TEST(Utf8Cells, ASequenceIsDrawnInTheAttributeOfItsFirstByte) {
  Utf8Reader reader{};
  // A character whose bytes are written in two attributes is one cell, in
  // the first; so is the stand-in for one that shows as nothing.
  EXPECT_EQ(Read(reader, {{"a\xc3", 7}, {"\xa9" "b", 15}}), "[a:7][\xc3\xa9:7][b:15]");
  EXPECT_EQ(Read(reader, {{"\xe2\x80", 2}, {"\x8b", 4}}), "[?:2]");
  // Cut short by a byte that cannot continue it: one stand-in in its own
  // attribute, then that byte in the one in force.
  EXPECT_EQ(Read(reader, {{"\xf0\x9f\x98", 3}, {"x", 5}}), "[?:3][x:5]");
}

TEST(Utf8Cells, ControlsGoToTheConsoleAndAHeldSequenceIsReleasedOrForgotten) {
  Utf8Reader reader{};
  EXPECT_EQ(Read(reader, {{"\xe2\x82\n\x7f", 1}}), "[?:1]<10><127>");
  EXPECT_EQ(Read(reader, {{"\xc3", 6}}), "");
  EXPECT_TRUE(Utf8Holding(reader));
  Drawn.clear();
  Utf8Release(reader, kRecorder);
  EXPECT_EQ(Drawn, "[?:6]");
  EXPECT_FALSE(Utf8Holding(reader));
  EXPECT_EQ(Read(reader, {{"\xe2\x82", 6}}), "");
  Utf8Forget(reader);
  EXPECT_FALSE(Utf8Holding(reader));
  EXPECT_EQ(Read(reader, {{"\xac", 7}}), "[?:7]");  // a continuation byte with no start
}

}  // namespace
