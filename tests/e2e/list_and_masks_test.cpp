// The list run (/L) and name masks of both built programs on real files: a
// list shows exactly what the real run after it deletes, with the same
// count and bytes, on a terminal and off one.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/e2e/program_test.h"

namespace e2e {
namespace {

class ListAndMasks : public e2e::ProgramTest {
 protected:
  // The output of a run in where, off a terminal or on one (wide enough
  // that no line wraps), without colour sequences and carriage returns.
  std::string RunIn(const TempDir& where, const std::vector<std::string>& args, bool onTerminal) const {
    if (!onTerminal) {
      Result result = Run(args, In(where));
      EXPECT_EQ(result.exitCode, 0);
      return result.output;
    }
    TerminalResult result = RunOnTerminal(GetParam().path, args, In(where), {}, 250);
    EXPECT_EQ(result.exitCode, 0);
    return Plain(result.output);
  }
};
AGECUT_PROGRAM_SUITE(ListAndMasks);

using NameList = std::vector<std::string>;

// The lines of text that start with "file: " and end with ending, by name.
NameList Reported(const std::string& text, const std::string& ending) {
  NameList names;
  for (size_t at = text.find("\nfile: "); at != std::string::npos; at = text.find("\nfile: ", at + 1)) {
    std::string line = text.substr(at + 7, text.find('\n', at + 1) - at - 7);
    if (line.size() < ending.size() || line.substr(line.size() - ending.size()) != ending) continue;
    size_t end = ending == " - deleted." ? line.size() - ending.size() : line.find("  ");
    names.push_back(line.substr(0, end));
  }
  return names;
}

// The count: the line before the sweep's closing empty line.
std::string CountLine(const std::string& text) {
  size_t end = text.find("\n\ndone!");
  if (end == std::string::npos) return "";
  return text.substr(text.rfind('\n', end - 1) + 1, end - text.rfind('\n', end - 1) - 1);
}

void MakeSized(const std::string& path, off_t size, time_t when) {
  MakeFile(path, when, "");
  ASSERT_EQ(truncate(path.c_str(), size), 0);  // sparse: no room taken on disk
  SetTime(path, when);
}

TEST_P(ListAndMasks, ListShowsExactlyWhatTheRealRunDeletes) {
  for (bool onTerminal : {false, true}) {
    TempDir here;
    MakeFile(here / "old1.log", LocalTime(100), std::string(1234, 'o'));
    MakeFile(here / "old2.txt", LocalTime(31), "");
    MakeFile(here / "exactly30", LocalTime(30), "12345");
    MakeFile(here / ".hidden", LocalTime(100));
    MakeFile(here / "a|12b", LocalTime(100));
    MakeFile(here / "sp ace", LocalTime(100));
    MakeSized(here / "big", 6000000000, LocalTime(100));
    MakeFile(here / "young.log", LocalTime(0));
    MakeFile(here / "young29", LocalTime(29));
    MakeFile(here / "future", LocalTime(-1));
    MakeFile(here / "readonly", LocalTime(100));
    chmod((here / "readonly").c_str(), 0444);
    mkdir((here / "olddir").c_str(), 0755);
    SetTime(here / "olddir", LocalTime(100));
    symlink("old1.log", (here / "oldlink").c_str());
    SetTime(here / "oldlink", LocalTime(100));
    mkfifo((here / "fifo").c_str(), 0644);
    SetTime(here / "fifo", LocalTime(100));
    const NameList before = e2e::Names(here.path());
    const std::string label = onTerminal ? "on a terminal" : "off a terminal";

    std::string listing = RunIn(here, {"/D:30", "/L", "/P"}, onTerminal);
    EXPECT_EQ(e2e::Names(here.path()), before) << label;  // nothing deleted, nothing asked
    EXPECT_EQ(Count(listing, "(Y/n)?"), 0) << label;
    std::string banner = texts::Banner(GetParam().tag, "\n");
    std::string cutoff = texts::Cutoff(true, DateText(LocalTime(30)), "\n");
    EXPECT_NE(listing.find(banner + cutoff), std::string::npos) << label << listing;
    EXPECT_NE(listing.find("\nfile: old1.log  " + DateText(LocalTime(100)) + "  1,234 bytes - would be deleted.\n"),
              std::string::npos)
        << listing;
    EXPECT_NE(listing.find("\nfile: big  " + DateText(LocalTime(100)) + "  6,000,000,000 bytes - would be deleted.\n"),
              std::string::npos)
        << listing;
    EXPECT_NE(listing.find("\nfile: old2.txt  " + DateText(LocalTime(31)) + "  0 bytes - would be deleted.\n"),
              std::string::npos)
        << listing;
    NameList listed = Reported(listing, " - would be deleted.");
    NameList expected = {".hidden", "a|12b", "big", "exactly30", "old1.log", "old2.txt", "sp ace"};
    NameList sorted = listed;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, expected) << label;
    EXPECT_EQ(CountLine(listing), "7 files would be deleted (6,000,001,242 bytes).") << label;

    std::string real = RunIn(here, {"/D:30", "/V"}, onTerminal);
    EXPECT_EQ(Reported(real, " - deleted."), listed) << label;  // the same names in the same order
    EXPECT_EQ(CountLine(real), "7 files deleted (6,000,001,242 bytes).") << label;
    NameList left;
    std::set_difference(before.begin(), before.end(), expected.begin(), expected.end(), std::back_inserter(left));
    EXPECT_EQ(e2e::Names(here.path()), left) << label;
  }
}

// Masks on real files; each case is listed first, then run for real. A
// mask list as a shell expands "*" gives the same as no mask. agecut-dos
// follows DOS's rule (name and extension, split at the last dot),
// agecut-os2 lets "*" run across dots.
TEST_P(ListAndMasks, MasksSelectTheCandidates) {
  const NameList files = {"a.log", "B.LOG", "c.txt", "ab.txt", "noext", "two.dots.log", "30"};
  const NameList all = {"30", "B.LOG", "a.log", "ab.txt", "c.txt", "noext", "two.dots.log"};
  struct Case {
    NameList masks;
    NameList deleted;     // by OS/2's rule
    NameList dosDeleted;  // by DOS's
  } cases[] = {
      {{"*.log"}, {"B.LOG", "a.log", "two.dots.log"}, {"B.LOG", "a.log", "two.dots.log"}},
      {{"*.LOG"}, {"B.LOG", "a.log", "two.dots.log"}, {"B.LOG", "a.log", "two.dots.log"}},
      {{"?.txt"}, {"c.txt"}, {"c.txt"}},
      {{"a*"}, {"a.log", "ab.txt"}, {}},
      {{"a*.*"}, {"a.log", "ab.txt"}, {"a.log", "ab.txt"}},
      {{"*"}, all, {"30", "noext"}},
      {{"*."}, {}, {"30", "noext"}},
      {{"*.?"}, {}, {"30", "noext"}},
      {{"two.*"}, {"two.dots.log"}, {}},
      {{"two.dots.*"}, {"two.dots.log"}, {}},  // DOS: two dots and a wildcard name nothing
      {{"two.DOTS.log"}, {"two.dots.log"}, {"two.dots.log"}},  // but the name spelt so, in either case
      {{"*.*.*"}, {"two.dots.log"}, {}},
      {{"*.."}, {}, {}},
      {{"NOEXT."}, {}, {"noext"}},
      {{"*.*"}, all, all},
      {{"noext", "C.TXT"}, {"c.txt", "noext"}, {"c.txt", "noext"}},
      {{"30"}, {"30"}, {"30"}},  // "30 /D:30" deletes only a file named 30
      {{"*.doc", "missing"}, {}, {}},
      {{"30", "B.LOG", "a.log", "ab.txt", "c.txt", "noext", "sub.log", "two.dots.log", "young.log"}, all, all},
  };
  for (const Case& c : cases) {
    TempDir here;
    for (const std::string& name : files) MakeFile(here / name, LocalTime(40));
    MakeFile(here / "young.log", LocalTime(0));
    mkdir((here / "sub.log").c_str(), 0755);
    SetTime(here / "sub.log", LocalTime(40));
    const std::string label = c.masks[0] + " (" + std::to_string(c.masks.size()) + " masks)";

    const NameList& expected = IsDos() ? c.dosDeleted : c.deleted;

    NameList args = c.masks;
    args.insert(args.begin(), "/D:30");
    args.push_back("/L");
    Result listing = Run(args, In(here));
    NameList listed = Reported(listing.output, " - would be deleted.");
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected) << label;
    EXPECT_EQ(e2e::Names(here.path()).size(), files.size() + 2) << label;

    args.back() = "/V";
    Result real = Run(args, In(here));
    NameList deleted = Reported(real.output, " - deleted.");
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, expected) << label;
    EXPECT_EQ(e2e::Names(here.path()).size(), files.size() + 2 - expected.size()) << label;
    EXPECT_TRUE(Exists(here / "young.log") && Exists(here / "sub.log")) << label;
  }
}

// agecut-dos against DOS itself: the masks and 8.3 names of the table
// DOSBox's own DEL was run on, each name of the table deleted exactly where
// DEL deleted it.
TEST_P(ListAndMasks, DosMasksDeleteWhatDosDeletes) {
  if (!IsDos()) GTEST_SKIP() << "DOS's rule of masks is agecut-dos's";
  std::ifstream record(AGECUT_DOS_MASKS);
  ASSERT_TRUE(record) << AGECUT_DOS_MASKS;
  NameList names;
  int masks = 0;
  for (std::string line; std::getline(record, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t colon = line.find(':');
    const std::string key = line.substr(0, colon);
    std::istringstream words(line.substr(colon + 1));
    NameList listed;
    for (std::string word; words >> word;) listed.push_back(word);
    if (key == "names") {
      names = listed;
      continue;
    }
    ++masks;
    TempDir here;
    for (const std::string& name : names) MakeFile(here / name, LocalTime(40));
    Result result = Run({"/D:30", key}, In(here));
    EXPECT_EQ(result.exitCode, 0) << key;
    NameList left = e2e::Names(here.path());
    NameList gone;
    for (const std::string& name : names) {
      if (std::find(left.begin(), left.end(), name) == left.end()) gone.push_back(name);
    }
    std::sort(gone.begin(), gone.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(gone, listed) << key;
  }
  EXPECT_GE(masks, 30);
}

// A file's date is its local date in the zone TZ names, whether a rule, a
// zone's name or the path of a zone file (which the C library reads, linked
// into the program: the programs are static). 23:30 UTC on New Year's Day
// is the next day in Tokyo and Adelaide, and a summer day's 15:10 UTC is
// the same day in Berlin and New York.
TEST_P(ListAndMasks, DatesAreLocalToTheZoneTzNames) {
  struct Case {
    const char* tz;
    const char* newYear;  // the listed dates of the two files
    const char* summer;
  };
  const Case cases[] = {
      {"CET-1CEST,M3.5.0,M10.5.0/3", "01-02-2020", "07-01-2020"},
      {"UTC0", "01-01-2020", "07-01-2020"},
      {"Asia/Tokyo", "01-02-2020", "07-02-2020"},
      {":America/New_York", "01-01-2020", "07-01-2020"},
      {"/usr/share/zoneinfo/Australia/Adelaide", "01-02-2020", "07-02-2020"},
  };
  if (access("/usr/share/zoneinfo/Asia/Tokyo", R_OK) != 0 ||
      access("/usr/share/zoneinfo/America/New_York", R_OK) != 0 ||
      access("/usr/share/zoneinfo/Australia/Adelaide", R_OK) != 0) {
    GTEST_SKIP() << "the zone files (tzdata) are not installed";
  }
  TempDir here;
  MakeFile(here / "newyear", 1577921400, "");  // 2020-01-01 23:30 UTC
  MakeFile(here / "summer", 1593616200, "");   // 2020-07-01 15:10 UTC
  for (const Case& c : cases) {
    Options options = In(here);
    options.environment = {std::string("TZ=") + c.tz};
    Result result = Run({"/D:1", "/L"}, options);
    EXPECT_EQ(result.exitCode, 0) << c.tz;
    EXPECT_NE(result.output.find("\nfile: newyear  " + std::string(c.newYear) + "  0 bytes"), std::string::npos)
        << c.tz << "\n" << result.output;
    EXPECT_NE(result.output.find("\nfile: summer  " + std::string(c.summer) + "  0 bytes"), std::string::npos)
        << c.tz << "\n" << result.output;
  }
}

}  // namespace
}  // namespace e2e
