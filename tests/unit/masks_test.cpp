// Name masks: the matching rule, and which files a run with masks deletes,
// with the platform's working storage and without it.
#include <algorithm>
#include <string>
#include <vector>

#include <fnmatch.h>
#include <gtest/gtest.h>

#include "driver/driver.h"
#include "platform/systems/fake/fake_platform.h"
#include "tests/unit/run_fixture.h"

namespace {

using runs::DaysAgo;

TEST(MaskMatches, Table) {
  struct Case {
    const char* mask;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.log", "a.log", true},
      {"*.log", "B.Log", true},
      {"*.LOG", "a.log", true},
      {"*.LOG", "B.Log", true},
      {"*.log", ".log", true},  // "*" may stand for nothing
      {"*.log", "a.log.gz", false},
      {"*.log", "alog", false},
      {"?.txt", "a.txt", true},
      {"?.txt", "A.TXT", true},
      {"?.txt", "ab.txt", false},
      {"?.txt", ".txt", false},
      {"a*", "a", true},
      {"a*", "abc", true},
      {"a*", "A.b.c", true},
      {"a*", "ba", false},
      {"*.*", "noext", true},  // every name, also one without a dot
      {"*.*", "a.b", true},
      {"*.*", "two.dots.log", true},
      {"*.*", ".hidden", true},
      {"a*.*", "abc", false},  // only "*.*" itself stands for every name
      {"*", "noext", true},
      {"**", "x", true},
      {"*.tar.gz", "a.tar.gz", true},
      {"*.tar.gz", "a.gz", false},
      {"*.dots.*", "two.dots.log", true},
      {"a?c", "abc", true},
      {"a?c", "a.c", true},  // "?" is any one character, a dot too
      {"a?c", "ac", false},
      {"*a*b", "xxaxxbxb", true},  // the "*" gives back what the rest needs
      {"*a*b", "xaxc", false},
      {"README", "readme", true},
      {"README", "README.md", false},
      {"noext", "noext", true},
      {"noext", "noext.", false},
      {"[ab]", "a", false},  // no character classes
      {"[ab]", "[ab]", true},
      {"file|07", "file|07", true},
      {"\xc3\xa9.txt", "\xc3\x89.txt", false},  // only A-Z fold
      {"?", "\xc3\xa9", false},                 // "?" is one byte
      {"??", "\xc3\xa9", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MaskMatches(c.mask, c.name), c.matches) << c.mask << " ~ " << c.name;
  }
}

// Every mask and every name of up to four characters over a small alphabet,
// against the C library's shell-pattern matcher (which folds case the same
// way for these characters); "*.*" is left out, as it alone matches more.
TEST(MaskMatches, AgreesWithTheCLibraryOnShortTexts) {
  auto all = [](const std::string& alphabet) {
    std::vector<std::string> texts = {""};
    for (size_t from = 0, length = 0; length < 4; ++length) {
      size_t to = texts.size();
      for (size_t i = from; i < to; ++i) {
        for (char c : alphabet) texts.push_back(texts[i] + c);
      }
      from = to;
    }
    return texts;
  };
  int compared = 0;
  for (const std::string& mask : all("aA.*?")) {
    if (mask == "*.*") continue;
    for (const std::string& name : all("abA.")) {
      if (name.empty()) continue;
      bool expected = fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
      ASSERT_EQ(MaskMatches(mask.c_str(), name.c_str()), expected) << "'" << mask << "' ~ '" << name << "'";
      ++compared;
    }
  }
  EXPECT_GT(compared, 200000);
}

class MaskRun : public runs::RunFixture {
 protected:
  void Directory() {
    fake::Fake().entries = {
        {"a.log", kAttrArchive, DaysAgo(40)},     {"B.Log", kAttrArchive, DaysAgo(40)},
        {"c.txt", kAttrArchive, DaysAgo(40)},     {"ab.txt", kAttrArchive, DaysAgo(40)},
        {"noext", kAttrArchive, DaysAgo(40)},     {"two.dots.log", kAttrArchive, DaysAgo(40)},
        {"young.log", kAttrArchive, DaysAgo(0)},  {"sub.log", kAttrDirectory, DaysAgo(40)},
        {"30", kAttrArchive, DaysAgo(40)},
    };
  }
};

// Each set of masks, with the index in the platform's storage and with too
// little storage for it (every mask compared with every name).
TEST_F(MaskRun, RunsDeleteOnlyWhatTheMasksSelect) {
  using Names = std::vector<std::string>;
  struct Case {
    Names masks;
    Names removed;
  } cases[] = {
      {{}, {"a.log", "B.Log", "c.txt", "ab.txt", "noext", "two.dots.log", "30"}},
      {{"*.log"}, {"a.log", "B.Log", "two.dots.log"}},
      {{"*.LOG"}, {"a.log", "B.Log", "two.dots.log"}},
      {{"?.txt"}, {"c.txt"}},
      {{"a*"}, {"a.log", "ab.txt"}},
      {{"*.*"}, {"a.log", "B.Log", "c.txt", "ab.txt", "noext", "two.dots.log", "30"}},
      {{"noext"}, {"noext"}},
      {{"*.dots.*"}, {"two.dots.log"}},
      {{"*.txt", "noext"}, {"c.txt", "ab.txt", "noext"}},
      {{"A.LOG"}, {"a.log"}},
      {{"30"}, {"30"}},
      // A shell's expansion of "*.*"-like lists: each name matches itself;
      // the young file and the directory still stay.
      {{"a.log", "B.Log", "c.txt", "young.log", "sub.log", "a.log"}, {"a.log", "B.Log", "c.txt"}},
      {{"*.doc"}, {}},
      {{"missing", "a.log.gz"}, {}},
  };
  for (int words : {-1, 0, 3}) {
    for (const Case& c : cases) {
      fake::Reset();
      Directory();
      fake::Fake().workspaceWords = words;
      Names args = c.masks;
      args.insert(args.begin() + static_cast<long>(args.size() / 2), "/D:30");
      std::string label = (c.masks.empty() ? "(none)" : c.masks[0]) + " words " + std::to_string(words);
      std::string text = Run(args);
      EXPECT_EQ(Removed(), c.removed) << label;
      EXPECT_EQ(text.substr(0, 7), "\r\ndone!") << label;  // silent as before
    }
  }
}

TEST_F(MaskRun, NamesTheMasksLeaveOutAreNotOpened) {
  Directory();
  Run({"/D:30", "*.txt"});
  for (const std::string& event : fake::Fake().events) {
    EXPECT_TRUE(event.find(".txt") != std::string::npos || event == "close" || event == "end") << event;
  }
}

// Many plain names, as a shell expands "*": every third of 3,000 names,
// some twice, some in capitals, and a name no file has.
TEST_F(MaskRun, ManyPlainNamesFindExactlyTheirFiles) {
  std::vector<std::string> args = {"/D:30"};
  std::vector<std::string> expected;
  for (int i = 0; i < 3000; ++i) {
    std::string name = "f" + std::to_string(i) + ".dat";
    fake::Fake().entries.push_back({name, kAttrArchive, DaysAgo(40)});
    if (i % 3 != 0) continue;
    expected.push_back(name);
    args.push_back(i % 2 == 0 ? name : "F" + name.substr(1, name.size() - 5) + ".DAT");
    if (i % 300 == 0) args.push_back(name);
  }
  args.push_back("f3000.dat");
  args.push_back("f299?.dat");  // and one wildcard: f2990 to f2999
  for (int i = 2990; i < 3000; ++i) {
    if (i % 3 != 0) expected.push_back("f" + std::to_string(i) + ".dat");
  }
  std::sort(expected.begin(), expected.end());
  Run(args);
  std::vector<std::string> removed = Removed();
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, expected);
}

}  // namespace
