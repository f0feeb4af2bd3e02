// Name masks: the two matching rules, and which files a run with masks
// deletes under each, with the platform's working storage and without it.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include <fnmatch.h>
#include <gtest/gtest.h>

#include "driver/driver.h"
#include "platform/personas/wildcards.h"
#include "platform/systems/fake/fake_platform.h"
#include "tests/unit/run_fixture.h"

namespace {

using runs::DaysAgo;

TEST(RunningWildcards, Table) {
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
    EXPECT_EQ(RunningWildcardsMatch(c.mask, c.name), c.matches) << c.mask << " ~ " << c.name;
  }
}

// Every mask and every name of up to four characters over a small alphabet,
// against the C library's shell-pattern matcher (which folds case the same
// way for these characters); "*.*" is left out, as it alone matches more.
TEST(RunningWildcards, AgreesWithTheCLibraryOnShortTexts) {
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
      ASSERT_EQ(RunningWildcardsMatch(mask.c_str(), name.c_str()), expected) << "'" << mask << "' ~ '" << name << "'";
      ++compared;
    }
  }
  EXPECT_GT(compared, 200000);
}

TEST(DosWildcards, Table) {
  struct Case {
    const char* mask;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "A", true},
      {"*.*", "A.TXT", true},
      {"*.*", "two.dots.log", true},
      {"*", "README", true},  // "*" and "*." are the names without an extension
      {"*", "A.TXT", false},
      {"*.", "README", true},
      {"*.", "A.B", false},
      {"A*", "AB", true},
      {"A*", "a", true},
      {"A*", "AB.C", false},
      {"A*.*", "A", true},
      {"*B*", "A.B", false},  // what follows "*" in its field is ignored
      {"*B*", "XYZ", true},
      {"A??", "A.B", false},  // "?" never takes the dot
      {"A??", "A", true},     // but takes the padding
      {"A?.TXT", "A.TXT", true},
      {"*.LO?", "X.LO", true},
      {"*.?", "README", true},
      {"*.?", "A.BC", false},
      {"????????.???", "A", true},
      {"????????.???", "ABCDEFGH.TXT", true},
      {"???", "ABCD", false},
      {"README.", "README", true},
      {"readme", "README", true},
      {"README", "README.TXT", false},
      {"README", "README.", true},  // a host name with an empty extension
      {"A", "AB", false},
      {"AB", "A", false},  // a character never matches the padding
      {"A.TXT", "A.TXT.BAK", false},
      {"*.BAK", "A.TXT.BAK", true},  // the extension follows the last dot
      // A mask of more than one dot and a wildcard names nothing, as DOS's
      // DEL finds nothing for it; also where a host name has as many dots.
      // Without a wildcard it names the host file spelt so.
      {"A.TXT.*", "A.TXT.BAK", false},
      {"a.txt.bak", "A.TXT.BAK", true},
      {"A.TXT.BAK", "A.BAK", false},
      {"A.TXT.BAK", "A.TXT", false},
      {"README..", "README.", false},
      {"README..", "README..", true},
      {"*.*.*", "A.TXT.BAK", false},
      {"*.*.*", "A", false},
      {"*.TXT.", "A", false},
      {"*.TXT.", "A.TXT", false},
      {"*..", "A", false},
      {"*.TXT.BAK", "AB.BAK", false},
      {"*.TXT.BAK", "A.TXT.BAK", false},
      {"README..", "README", false},
      {"LONGNAMES.TXT", "LONGNAME.TXT", false},  // a long field is not cut
      {"*.LOG", ".log", true},
      {"*", ".log", false},
      {"\xc3\xa9.txt", "\xc3\x89.txt", false},  // only A-Z fold
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosWildcardsMatch(c.mask, c.name), c.matches) << c.mask << " ~ " << c.name;
  }
}

// DOS's own way, for 8.3 names and masks of at most one dot: both as 11
// blank-padded characters, a "*" filling the rest of its field with "?".
bool ElevenCharacters(const std::string& mask, const std::string& name) {
  auto fields = [](const std::string& text, bool isMask) {
    std::string base = text, extension;
    if (size_t dot = text.rfind('.'); dot != std::string::npos) {
      base = text.substr(0, dot);
      extension = text.substr(dot + 1);
    }
    auto pad = [isMask](std::string field, size_t width) {
      if (size_t star = field.find('*'); isMask && star != std::string::npos) {
        field = field.substr(0, star) + std::string(width, '?');
      }
      field.resize(width, ' ');
      return field.substr(0, width);
    };
    return pad(base, 8) + pad(extension, 3);
  };
  std::string m = fields(mask, true), n = fields(name, false);
  for (size_t i = 0; i < 11; ++i) {
    if (m[i] != '?' && std::tolower(m[i]) != std::tolower(n[i])) return false;
  }
  return true;
}

// Every mask of up to five characters over a small alphabet (at most one
// dot, fields within 8.3) against every 8.3 name of up to five.
TEST(DosWildcards, AgreesWithElevenCharacterComparison) {
  auto all = [](const std::string& alphabet, size_t longest) {
    std::vector<std::string> texts = {""};
    for (size_t from = 0, length = 0; length < longest; ++length) {
      size_t to = texts.size();
      for (size_t i = from; i < to; ++i) {
        for (char c : alphabet) texts.push_back(texts[i] + c);
      }
      from = to;
    }
    return texts;
  };
  auto dos83 = [](const std::string& text) {
    size_t dot = text.find('.');
    if (dot == std::string::npos) return text.size() <= 8;
    return text.find('.', dot + 1) == std::string::npos && text.size() - dot - 1 <= 3;
  };
  std::vector<std::string> names;
  for (const std::string& name : all("abA.", 5)) {
    if (!name.empty() && name[0] != '.' && dos83(name)) names.push_back(name);
  }
  int compared = 0;
  for (const std::string& mask : all("aA.*?", 5)) {
    if (mask.empty() || !dos83(mask)) continue;
    for (const std::string& name : names) {
      ASSERT_EQ(DosWildcardsMatch(mask.c_str(), name.c_str()), ElevenCharacters(mask, name))
          << "'" << mask << "' ~ '" << name << "'";
      ++compared;
    }
  }
  EXPECT_GT(compared, 1000000);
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

// The same directory under DOS's rule, the plain names through the index
// too: README. and README stand for the same name.
TEST_F(MaskRun, DosRuleSelectsByNameAndExtension) {
  using Names = std::vector<std::string>;
  struct Case {
    Names masks;
    Names removed;
  } cases[] = {
      {{"*"}, {"noext", "30"}},
      {{"*."}, {"noext", "30"}},
      {{"*.*"}, {"a.log", "B.Log", "c.txt", "ab.txt", "noext", "two.dots.log", "30"}},
      {{"a*"}, {}},
      {{"a*.*"}, {"a.log", "ab.txt"}},
      {{"*.log"}, {"a.log", "B.Log", "two.dots.log"}},
      {{"?.*"}, {"a.log", "B.Log", "c.txt"}},
      {{"NOEXT."}, {"noext"}},
      {{"noext"}, {"noext"}},
      {{"noext.txt"}, {}},
      {{"NOEXT.", "30.", "a.log"}, {"a.log", "noext", "30"}},
      {{"two.dots.*"}, {}},  // two dots and a wildcard name nothing, whatever the host holds
      {{"two.dots.log"}, {"two.dots.log"}},  // the name spelt so
      {{"*.*.*"}, {}},
      {{"*.log."}, {}},
      {{"two.*"}, {}},
  };
  for (int words : {-1, 0}) {
    for (const Case& c : cases) {
      fake::Reset();
      Directory();
      fake::Fake().entries.push_back({"noext.", kAttrArchive, DaysAgo(40)});
      fake::Fake().dosMasks = true;
      fake::Fake().workspaceWords = words;
      Names args = c.masks;
      args.push_back("/D:30");
      Run(args);
      Names removed = c.removed;
      // The host name with an empty extension goes wherever noext goes.
      if (std::find(removed.begin(), removed.end(), "noext") != removed.end()) removed.push_back("noext.");
      std::sort(removed.begin(), removed.end());
      Names got = Removed();
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, removed) << c.masks[0] << " words " << words;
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
