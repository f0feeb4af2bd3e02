// Current directory texts and erasure, on the fake platform.
#include <string>

#include <gtest/gtest.h>

#include "files/files.h"
#include "platform/systems/fake/fake_platform.h"
#include "tests/support/texts.h"

namespace {

using texts::Bytes;

TEST(Files, CurrentDirWithAndWithoutBackslash) {
  struct Case {
    const char* directory;
    const char* with;
    const char* without;
  } cases[] = {
      {"D:\\", "D:\\", "D:\\"},
      {"D:\\TEMP", "D:\\TEMP\\", "D:\\TEMP"},
      {"C:\\", "C:\\", "C:\\"},
      {"C:\\A\\B C", "C:\\A\\B C\\", "C:\\A\\B C"},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::Fake().directory = c.directory;
    EXPECT_EQ(Bytes(CurrentDir(0, true)), c.with);
    EXPECT_EQ(Bytes(CurrentDir(0, false)), c.without);
  }
}

TEST(Files, AddAndStripBackslash) {
  EXPECT_EQ(Bytes(AddBackslash("")), "\\");
  EXPECT_EQ(Bytes(AddBackslash("D:\\TEMP\\")), "D:\\TEMP\\");
  EXPECT_EQ(Bytes(AddBackslash("D:\\")), "D:\\");
  // At 255 characters the text comes back unchanged, with no character given up for the backslash.
  std::string full(255, 'x');
  EXPECT_EQ(Bytes(AddBackslash(full.c_str())), full);  // no room

  // A text of two or three characters ending in a colon and a backslash stays whole; a lone
  // backslash does not count as a root.
  EXPECT_EQ(Bytes(StripBackslash("\\")), "");
  EXPECT_EQ(Bytes(StripBackslash("D:\\TEMP\\\\")), "D:\\TEMP\\");  // one only
  EXPECT_EQ(Bytes(StripBackslash("D:\\")), "D:\\");
  EXPECT_EQ(Bytes(StripBackslash(":\\")), ":\\");                    // counts as a root
  EXPECT_EQ(Bytes(StripBackslash("AB:\\")), "AB:");                  // four characters: not a root
  EXPECT_EQ(Bytes(StripBackslash("")), "");
  EXPECT_EQ(Bytes(StripBackslash("D:\\TEMP")), "D:\\TEMP");
}

TEST(Files, EraseFileIsTrueExactlyWhenRemoveFileSucceeds) {
  fake::Reset();
  // The sixth value is the status the removal answers with: 0 for ok.txt, 5 for ro.txt, 32 for
  // busy.
  fake::Fake().entries = {{"ok.txt"}, {"ro.txt", kAttrReadOnly | kAttrArchive, 0, 0, 0, 5}, {"busy", 0x20, 0, 0, 0, 32}};
  EXPECT_TRUE(EraseFile("ok.txt"));
  EXPECT_FALSE(EraseFile("ro.txt"));
  EXPECT_FALSE(EraseFile("busy"));
  EXPECT_FALSE(EraseFile("missing"));
  // One removal is recorded for each call, failed ones included: nothing is retried, and nothing
  // else is recorded before ro.txt is tried.
  EXPECT_EQ(fake::Fake().events,
            (std::vector<std::string>{"remove ok.txt", "remove ro.txt", "remove busy", "remove missing"}));
}

}  // namespace
