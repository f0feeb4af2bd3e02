// What the real text-mode systems share that involves no system: a drive's
// directory named in full, and an extended key handed over in two reads.
#include <gtest/gtest.h>

#include <string>

#include "platform/shared/drive_directory.h"
#include "platform/shared/extended_key.h"

namespace {

std::string Text(const ShortString& text) { return std::string(text.chars, text.Length()); }

TEST(TextModeShared, FullDirectoryNameJoinsDriveAndPath) {
  struct Case {
    std::uint8_t drive;
    std::string path;  // as the system gives it, NUL-terminated
    int capacity;
    std::string expected;
  };
  const std::string room(248, 'D');  // the longest path a search pattern still fits behind
  const Case cases[] = {
      {1, "", 64, "A:\\"},                           // the root
      {3, "WORK\\OLD", 64, "C:\\WORK\\OLD"},        // below the root
      {26, "Z", 64, "Z:\\Z"},                         // the last drive letter
      {3, "WORK\\OLDER", 8, "C:\\WORK\\OLD"},       // no NUL within the buffer: its bytes only
      {3, room, 256, "C:\\" + room},                  // fits with "\*.*" behind it
      {3, room + "D", 256, ""},                       // one more: not given at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 20));
    EXPECT_EQ(Text(FullDirectoryName(c.drive, c.path.c_str(), c.capacity)), c.expected);
  }
}

TEST(TextModeShared, AnExtendedKeyIsZeroThenItsScanCode) {
  char key = 'x';
  EXPECT_FALSE(TakeWaitingScanCode(key));
  EXPECT_EQ(key, 'x');  // untouched when nothing waits
  EXPECT_EQ(AnnounceExtendedKey(0x3B), 0);
  EXPECT_TRUE(TakeWaitingScanCode(key));
  EXPECT_EQ(key, 0x3B);
  EXPECT_FALSE(TakeWaitingScanCode(key));  // taken once only
}

}  // namespace
