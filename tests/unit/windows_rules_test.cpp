// The Windows program's rules that need no Windows: its name masks, the
// splitting of its command line, and the decisions its system takes on
// what a look at a file showed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/personas/windows_command_line.h"
#include "platform/personas/windows_wildcards.h"
#include "platform/platform.h"
#include "platform/systems/win32/judgement.h"

namespace {

TEST(WindowsWildcards, Table) {
  struct Case {
    const char* mask;
    const char* name;
    bool matches;
  } cases[] = {
      // "*.*" is every name, one without a dot and one that is all dots too.
      {"*.*", "a.txt", true}, {"*.*", "noext", true}, {"*.*", ".profile", true}, {"*.*", "a.b.c", true},
      {"*", "a.b.c", true}, {"*", "noext", true},
      // "*." is a name without an extension; "x." the name x.
      {"*.", "noext", true}, {"*.", "a.txt", false}, {"*.", "a.b", false}, {"x.", "x", true},
      {"x.", "x.", true}, {"x.", "xy", false}, {"x.", "x.y", false},
      // "*" before a dot stops short of the last dot.
      {"*.txt", "a.txt", true}, {"*.txt", "a.b.txt", true}, {"*.txt", "a.txt.bak", false},
      {"*.txt", "atxt", false}, {"*.TXT", "a.txt", true}, {"*.htm", "a.html", false},
      {"a*.log", "ab.c.log", true}, {"a*.log", "b.log", false},
      // "?" is one character, or nothing at a dot or the end.
      {"a?", "a", true}, {"a?", "ab", true}, {"a?", "abc", false}, {"a??.txt", "a.txt", true},
      {"a??.txt", "abc.txt", true}, {"a??.txt", "abcd.txt", false}, {"*.tx?", "a.tx", true},
      {"*.tx?", "a.txt", true}, {"*.tx?", "a.txtx", false}, {"a?c", "ac", false}, {"a?c", "abc", true},
      {"a?b", "a.b", false}, {"?", "ab", false},
      // A dot before a wildcard matches a dot or the end of the name.
      {"a.*", "a", true}, {"a.*", "a.b", true}, {"a.?", "a", true}, {"a.?", "a.b", true}, {"a.?", "a.bc", false},
      // A plain "*" runs across dots.
      {"a*b", "a.x.b", true}, {"*b", "a.b", true},
      // Letters fold in ASCII only; other characters match themselves.
      {"É.txt", "é.txt", false}, {"é.txt", "é.txt", true}, {"[a].txt", "[a].txt", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WindowsWildcardsMatch(c.mask, c.name), c.matches) << "mask " << c.mask << ", name " << c.name;
  }
}

TEST(WindowsWildcards, LongNamesAndManyStarsStayQuick) {
  std::string name(250, 'a');
  name += ".txt";
  std::string mask;
  for (int i = 0; i < 120; ++i) mask += "*a";
  mask += "*.tx?";
  EXPECT_TRUE(WindowsWildcardsMatch(ShortString(mask.c_str()), ShortString(name.c_str())));
  mask += "b";
  EXPECT_FALSE(WindowsWildcardsMatch(ShortString(mask.c_str()), ShortString(name.c_str())));
}

std::vector<std::string> Split(const char* line) {
  static char texts[4096];
  char* starts[64];
  int count = SplitWindowsCommandLine(line, texts, starts, 64);
  std::vector<std::string> result;
  if (count < 0) return {"<too many>"};
  for (int i = 0; i < count; ++i) result.emplace_back(starts[i]);
  return result;
}

TEST(WindowsCommandLine, Table) {
  using Parameters = std::vector<std::string>;
  struct Case {
    const char* line;
    Parameters parameters;
  } cases[] = {
      {"agecut.exe", {}},
      {"agecut.exe /D:30 /V", {"/D:30", "/V"}},
      {"agecut.exe\t /D:30 \t *.log  ", {"/D:30", "*.log"}},
      // The program's name: quoted up to the next quote, no backslash rule.
      {"\"C:\\Program Files\\agecut.exe\" /L", {"/L"}},
      {"\"C:\\dir\\\"/L /V", {"/L", "/V"}},
      {"C:\\agecut\\agecut.exe /L", {"/L"}},
      // Quotes, and an explicit empty parameter kept.
      {"a \"my file.txt\" x", {"my file.txt", "x"}},
      {"a \"\"", {""}},
      {"a \"\" /V", {"", "/V"}},
      {"a x\"y z\"w", {"xy zw"}},
      {"a \"in \"\"quotes\"\"\"", {"in \"quotes\""}},
      {"a \"unterminated stretch", {"unterminated stretch"}},
      // Backslashes.
      {"a C:\\dir\\", {"C:\\dir\\"}},
      {"a \\\\\"x y\"", {"\\x y"}},
      {"a \\\"x", {"\"x"}},
      {"a \\\\\\\"x", {"\\\"x"}},
      {"a b\\c", {"b\\c"}},
      // Other characters pass through whole.
      {"a é.txt 日本", {"é.txt", "日本"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.line), c.parameters) << c.line;
}

TEST(WindowsCommandLine, MoreParametersThanRoomAreRefused) {
  std::string line = "a";
  for (int i = 0; i < 65; ++i) line += " x";
  EXPECT_EQ(Split(line.c_str()), std::vector<std::string>{"<too many>"});
}

TEST(Win32Judgement, OnlyAPlainWritableFileIsJudged) {
  struct Case {
    std::uint32_t attributes;
    int status;
  } cases[] = {
      {0x20, 0},                    // archive
      {0x80, 0},                    // normal
      {0x02 | 0x04 | 0x20, 0},      // hidden and system: judged like any other
      {0x400, kErrorAccessDenied},  // a reparse point: a symbolic link or a junction
      {0x400 | 0x20, kErrorAccessDenied},
      {0x400 | 0x10, kErrorAccessDenied},  // a directory junction
      {0x10, kErrorAccessDenied},
      {0x40, kErrorAccessDenied},  // a device
      {0x01, kErrorAccessDenied},
      {0x01 | 0x20, kErrorAccessDenied},
  };
  for (const Case& c : cases) EXPECT_EQ(JudgeOpened(c.attributes), c.status) << std::hex << c.attributes;
}

TEST(Win32Judgement, AFileChangedSinceItWasJudgedIsNotTheSame) {
  FileFacts judged{0x20, 100, 1234567};
  EXPECT_TRUE(SameFacts(judged, judged));
  EXPECT_TRUE(SameFacts(judged, FileFacts{0x20 | 0x02, 100, 1234567}));  // hidden since: still that file
  EXPECT_FALSE(SameFacts(judged, FileFacts{0x20, 101, 1234567}));
  EXPECT_FALSE(SameFacts(judged, FileFacts{0x20, 100, 1234568}));
  EXPECT_FALSE(SameFacts(judged, FileFacts{0x21, 100, 1234567}));  // made read-only
  EXPECT_FALSE(SameFacts(judged, FileFacts{0x420, 100, 1234567}));
}

TEST(Win32Judgement, ErrorsInTheDosNumbering) {
  struct Case {
    std::uint32_t error;
    int status;
  } cases[] = {{2, kErrorFileNotFound}, {3, kErrorPathNotFound}, {5, kErrorAccessDenied},
               {32, kErrorSharingViolation}, {33, kErrorLockViolation}, {19, kErrorWriteProtected},
               {1117, kErrorReadFault}, {23, kErrorReadFault}, {123, kErrorPathNotFound},
               {1920, kErrorGeneralFailure}, {87, kErrorGeneralFailure}};
  for (const Case& c : cases) EXPECT_EQ(DosStatusOfWin32Error(c.error), c.status) << c.error;
}

TEST(Win32Judgement, StampsOutsideTheFatRangeAreClamped) {
  EXPECT_EQ(PackStampFields(1601, 1, 1, 0, 0, 0), (1u << 21) | (1u << 16));
  EXPECT_EQ(PackStampFields(2200, 5, 5, 5, 5, 5), (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u);
  EXPECT_EQ(PackStampFields(2024, 2, 29, 23, 59, 59), (44u << 25) | (2u << 21) | (29u << 16) | (23u << 11) | (59u << 5) | 29u);
}

}  // namespace
