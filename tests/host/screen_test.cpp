// The host console's drawing of outside text, byte by byte and in one
// piece as a checked name reaches it: what is not well-formed UTF-8, and the
// characters that steer a terminal or show as nothing, are drawn as "?", so
// that two different names never look alike; every other character is drawn
// as it is.
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/platform.h"
#include "tests/host/host_test.h"

namespace e2e {
namespace {

class Screen : public HostTest {
 protected:
  // What the console writes to standard output for text and a line end,
  // without the line end (and the carriage return a terminal gets): the
  // bytes of before one by one, then those of text one by one or, whole, in
  // one piece (ConsoleWriteText, as a checked name is handed over).
  std::string Drawn(const std::string& text, bool whole = false, const std::string& before = "") {
    std::fflush(stdout);
    std::string path = dir / "drawn";
    int file = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    int saved = dup(STDOUT_FILENO);
    EXPECT_GE(file, 0);
    EXPECT_GE(saved, 0);
    dup2(file, STDOUT_FILENO);
    for (char c : before) ConsoleWrite(c);
    if (whole) {
      ConsoleWriteText(text.data(), static_cast<int>(text.size()));
    } else {
      for (char c : text) ConsoleWrite(c);
    }
    ConsoleWrite('\r');
    ConsoleWrite('\n');  // writes the line out
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(file);
    std::string drawn;
    for (char c : Contents(path)) {
      if (c != '\r') drawn += c;
    }
    EXPECT_FALSE(drawn.empty() || drawn.back() != '\n') << drawn;
    if (!drawn.empty()) drawn.pop_back();
    return drawn;
  }
};

struct Case {
  const char* text;
  const char* drawn;
  const char* what;
};

TEST_F(Screen, NamesAreDrawnSoThatNoTwoLookAlike) {
  const std::vector<Case> cases = {
      // Drawn as they are.
      {"plain.txt", "plain.txt", "ASCII"},
      {"caf\xc3\xa9", "caf\xc3\xa9", "U+00E9"},
      {"a\xc2\xa0" "b", "a\xc2\xa0" "b", "U+00A0 no-break space: a visible blank"},
      {"\xe2\x82\xac", "\xe2\x82\xac", "U+20AC"},
      {"\xe2\x80\x90\xe2\x80\xa7\xe2\x80\xaf", "\xe2\x80\x90\xe2\x80\xa7\xe2\x80\xaf", "U+2010, U+2027, U+202F"},
      {"\xe2\x81\xb0", "\xe2\x81\xb0", "U+2070, after the invisible operators"},
      {"\xef\xbf\xbc\xef\xbf\xbd", "\xef\xbf\xbc\xef\xbf\xbd", "U+FFFC, U+FFFD"},
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", "U+1F600"},
      {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf", "U+10FFFF, the last code point"},
      // Controls.
      {"a\x01" "b\x1b[31m", "a?b?[31m", "C0 controls"},
      {"\xc2\x80\xc2\x85\xc2\x9f", "???", "C1 controls U+0080, U+0085, U+009F"},
      {"\xd8\x9c\xe2\x80\x8e\xe2\x80\x8f\xe2\x80\xae\xe2\x81\xa6", "?????", "bidirectional controls"},
      // Line and paragraph separators.
      {"one\xe2\x80\xa8two\xe2\x80\xa9", "one?two?", "U+2028, U+2029"},
      // Format characters and others that show as nothing.
      {"\xc2\xad", "?", "U+00AD soft hyphen"},
      {"e\xcd\x8f", "e?", "U+034F combining grapheme joiner"},
      {"\xd8\x80\xd8\x85\xdb\x9d\xdc\x8f", "????", "U+0600, U+0605, U+06DD, U+070F"},
      {"\xe0\xa2\x90\xe0\xa3\xa2", "??", "U+0890, U+08E2"},
      {"\xe1\x85\x9f\xe1\x85\xa0\xe3\x85\xa4\xef\xbe\xa0", "????", "Hangul fillers"},
      {"\xe1\x9e\xb4\xe1\xa0\x8b\xe1\xa0\x8e\xe1\xa0\x8f", "????", "U+17B4, U+180B, U+180E, U+180F"},
      {"a\xe2\x80\x8b" "b\xe2\x80\x8c" "c\xe2\x80\x8d" "d", "a?b?c?d", "U+200B-U+200D zero-width space and joiners"},
      {"\xe2\x81\xa0\xe2\x81\xa4\xe2\x81\xa5\xe2\x81\xaf", "????", "U+2060, U+2064, U+2065, U+206F"},
      {"a\xef\xb8\x80\xef\xb8\x8f", "a??", "U+FE00, U+FE0F variation selectors"},
      {"\xef\xbb\xbfname", "?name", "U+FEFF byte order mark"},
      {"\xef\xbf\xb0\xef\xbf\xb9\xef\xbf\xbb", "???", "U+FFF0, U+FFF9, U+FFFB"},
      {"\xf0\x91\x82\xbd\xf0\x93\x90\xb0\xf0\x93\x90\xbf", "???", "U+110BD, U+13430, U+1343F"},
      {"\xf0\x9b\xb2\xa0\xf0\x9d\x85\xb3\xf0\x9d\x85\xba", "???", "U+1BCA0, U+1D173, U+1D17A"},
      {"x\xf3\xa0\x80\x81\xf3\xa0\x80\xa0\xf3\xa0\x81\xbf", "x???", "U+E0001, U+E0020, U+E007F tags"},
      {"\xf3\xa0\x80\x80x", "?x", "U+E0000, reserved among the tags"},
      {"\xf3\xa0\x84\x80\xf3\xa0\xbf\xbf", "??", "U+E0100, U+E0FFF"},
      // Not UTF-8: each byte that starts nothing, and each sequence cut
      // short, is one "?".
      {"bad\xff\xfe", "bad??", "bytes FFh, FEh"},
      {"\x80\xbf", "??", "continuation bytes with no start"},
      {"\xc0\xaf\xc1\xbf", "????", "overlong two-byte forms"},
      {"\xe0\x80\xaf", "???", "overlong three-byte form"},
      {"\xf0\x8f\xbf\xbf", "????", "overlong four-byte form"},
      {"\xed\xa0\x80\xed\xbf\xbf", "??????", "surrogates U+D800, U+DFFF"},
      {"\xf4\x90\x80\x80\xf5\x80\x80\x80", "????????", "past U+10FFFF"},
      {"\xe2\x82" "b", "?b", "three-byte sequence cut short"},
      {"\xf0\x9f\x98" "x", "?x", "four-byte sequence cut short"},
      {"\xe2\x82\xe2\x82\xac", "?\xe2\x82\xac", "cut short, then whole"},
      {"end\xc3", "end?", "cut short by the line end"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Drawn(c.text), c.drawn) << c.what;
    EXPECT_EQ(Drawn(c.text, true), c.drawn) << c.what << ", in one piece";
  }
  // Handed over in one piece after a sequence not yet ended: that sequence
  // is cut short.
  EXPECT_EQ(Drawn("ab", true, "\xe2\x82"), "?ab");
  EXPECT_EQ(Drawn("\xac", true, "\xe2\x82"), "\xe2\x82\xac");
}

}  // namespace
}  // namespace e2e
