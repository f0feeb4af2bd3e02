// The run as a whole, the options and the sweep, on the fake platform.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/driver.h"
#include "platform/systems/fake/fake_platform.h"
#include "tests/support/texts.h"
#include "tests/unit/run_fixture.h"

namespace {

const std::string kUsage = texts::Usage("\r\n");
const std::string kMissingAge = texts::MissingAge("\r\n");

using runs::DaysAgo;

std::string PlaceMaskWarning(const std::string& mask) {
  return "Warning: " + mask + " is not a valid mask: it names a drive or directory!\r\n";
}

class DriverTest : public runs::RunFixture {};

TEST_F(DriverTest, NoParametersGiveBannerAndUsage) {
  EXPECT_EQ(Run({}), kUsage);
  EXPECT_EQ(exitCode, 0);
  // The banner's colours: white title and tag, grey credits, dark grey rule.
  std::string coloured = fake::ColouredText();
  EXPECT_EQ(coloured.substr(0, 14), "{07}\r\n{0F}agec");
  EXPECT_NE(coloured.find("[TEST]\r\n{07}By the"), std::string::npos);
  EXPECT_NE(coloured.find("{08}" + std::string(80, '-') + "\r\n{07}usage:  {0F}agecut"), std::string::npos);
  EXPECT_TRUE(fake::Fake().events.empty());
}

// What each set of parameters leads to: the text after the banner, or, for
// a sweep, the options it runs with.
TEST_F(DriverTest, OptionLoop) {
  struct Case {
    std::vector<std::string> args;
    std::string ending;  // "sweep" when the sweep runs
    int daysOld = 0;
    bool prompt = false, verbose = false, list = false;
  } cases[] = {
      {{""}, kUsage},
      {{"/?"}, kUsage},
      {{"/D:5", "/?"}, kUsage},
      {{"/d:5", "", "/x"}, kUsage},
      {{"/X"}, "Warning: /x is not a valid parameter!\r\n"},
      {{"/PV"}, "Warning: /pv is not a valid parameter!\r\n"},
      {{"/"}, "Warning: / is not a valid parameter!\r\n"},
      {{"/p:"}, "Warning: /p: is not a valid parameter!\r\n"},
      {{"/?x"}, "Warning: /?x is not a valid parameter!\r\n"},
      {{"/L:"}, "Warning: /l: is not a valid parameter!\r\n"},
      {{"/LV"}, "Warning: /lv is not a valid parameter!\r\n"},
      {{"*.log", "/X", "/D:5"}, "Warning: /x is not a valid parameter!\r\n"},
      {{"/P", "/X", "/D:5"}, "Warning: /x is not a valid parameter!\r\n"},
      {{"/D:5", "/Q"}, "Warning: /q is not a valid parameter!\r\n"},
      {{"/X|12"}, "Warning: /x|12 is not a valid parameter!\r\n"},
      // A mask with a drive or a directory: warned about where the loop
      // meets it, shown as given, before any search.
      {{"C:*.TXT", "/D:30"}, PlaceMaskWarning("C:*.TXT")},
      {{"/D:30", ".\\*.TXT"}, PlaceMaskWarning(".\\*.TXT")},
      {{"/D:30", "\\*.TXT"}, PlaceMaskWarning("\\*.TXT")},
      {{"/D:30", "./app.log"}, PlaceMaskWarning("./app.log")},
      {{"Logs/*.LOG", "/D:30"}, PlaceMaskWarning("Logs/*.LOG")},
      {{"/D:30", "*.log", "a:", "/V"}, PlaceMaskWarning("a:")},
      {{"c:x"}, PlaceMaskWarning("c:x")},  // before the missing age
      {{"/D:30", "x|12/y"}, PlaceMaskWarning("x|12/y")},
      {{"*.log", "C:x", "/X"}, PlaceMaskWarning("C:x")},
      {{"/X", "C:x"}, "Warning: /x is not a valid parameter!\r\n"},
      {{"/D:5", "/?", "C:x"}, kUsage},
      {{"/D:0"}, kMissingAge},
      {{"/D:abc"}, kMissingAge},
      {{"/D30"}, kMissingAge},
      {{"/D"}, kMissingAge},
      {{"/D:30", "/D"}, kMissingAge},
      {{"30"}, kMissingAge},  // a mask; still no age
      {{"*.*"}, kMissingAge},
      {{"/P", "/V"}, kMissingAge},
      {{"/L"}, kMissingAge},
      {{"/D:30"}, "sweep", 30},
      {{"/d:30"}, "sweep", 30},
      {{"/D:1234"}, "sweep", 123},
      {{"/D=7"}, "sweep", 7},
      {{"/Dx7"}, "sweep", 7},
      {{"/D:300"}, "sweep", 300},
      {{"/D:999"}, "sweep", 999},
      {{"/D:-2"}, "sweep", -2},
      {{"/D:5", "/D:50"}, "sweep", 50},
      {{"30", "/D:30"}, "sweep", 30},  // sweeps the files named 30
      {{"/D:30", "*.log", "a.txt"}, "sweep", 30},
      {{"/P", "/V", "/D:10"}, "sweep", 10, true, true},
      {{"/d:10", "/v", "/p"}, "sweep", 10, true, true},
      {{"/p", "/D:1"}, "sweep", 1, true, false},
      {{"/L", "/D:1"}, "sweep", 1, false, false, true},
      {{"/d:1", "/l", "/P", "/v"}, "sweep", 1, true, true, true},
  };
  for (const Case& c : cases) {
    fake::Reset();
    std::string text = Run(c.args);
    std::string label = c.args.empty() ? "" : c.args[0];
    EXPECT_EQ(exitCode, 0) << label;
    if (c.ending == "sweep") {
      // The directory is empty: the sweep's empty line, after the cutoff
      // and the count under /V or /L.
      if (!c.verbose && !c.list) {
        EXPECT_EQ(text.substr(0, 2), "\r\n") << label;
      }
      EXPECT_NE(text.find("\r\ndone!\r\nTime elapsed: "), std::string::npos) << label;
      EXPECT_EQ(DaysOld, c.daysOld) << label;
      EXPECT_EQ(PromptMode, c.prompt) << label;
      EXPECT_EQ(VerboseMode, c.verbose) << label;
      EXPECT_EQ(ListMode, c.list) << label;
    } else {
      EXPECT_EQ(text, c.ending) << label;
      EXPECT_TRUE(fake::Fake().events.empty()) << label;  // nothing searched or deleted
    }
  }
}

TEST_F(DriverTest, SweepSearchesTheStartDirectoryWithTheMask) {
  fake::Fake().directory = "D:\\TEMP";
  fake::Fake().searchMask = 0x37;
  Run({"/D:1"});
  EXPECT_EQ(StartDir, ShortString("D:\\TEMP\\"));
  EXPECT_EQ(fake::Fake().pattern, "D:\\TEMP\\*.*");
  EXPECT_EQ(fake::Fake().mask, 0x37);
  EXPECT_EQ(fake::Fake().events, std::vector<std::string>{"end"});
}

TEST_F(DriverTest, SweepDeletesWhatIsOldEnoughAndNothingElse) {
  fake::Fake().entries = {
      {".", kAttrDirectory, DaysAgo(365)},
      {"..", kAttrDirectory, DaysAgo(365)},
      {"young", kAttrArchive, DaysAgo(29)},
      {"exactly", kAttrArchive, DaysAgo(30)},
      {"older", kAttrArchive, DaysAgo(31)},
      {"today", kAttrArchive, DaysAgo(0)},
      {"future", kAttrArchive, DaysAgo(-1)},
      {"1999", kAttrArchive, fake::Stamp(1999, 12, 31)},
      {"subdir", kAttrDirectory, DaysAgo(365)},
      {"LABEL", kAttrVolume, DaysAgo(365)},
      // The fake opens these, as a platform must not: the attribute bits
      // alone keep them.
      {"hiddendir", kAttrDirectory | kAttrHidden, DaysAgo(365)},
      {"systemdir", kAttrDirectory | kAttrSystem | kAttrArchive, DaysAgo(365)},
      {"LABEL2", kAttrVolume | kAttrArchive, DaysAgo(365)},
      {".hidden", kAttrArchive | kAttrHidden, DaysAgo(365)},
      {"system", kAttrSystem, DaysAgo(365)},
      {"plain", 0, DaysAgo(365)},
      {"locked", kAttrArchive, DaysAgo(365), 32},
      {"readonly", kAttrReadOnly, DaysAgo(365), 5},
      {"nostamp", kAttrArchive, DaysAgo(365), 0, 5},
  };
  std::string text = Run({"/D:30"});
  EXPECT_EQ(Removed(), (std::vector<std::string>{"exactly", "older", "1999", ".hidden", "system", "plain"}));
  // Silent: only the sweep's empty line and the closing lines.
  EXPECT_EQ(text.substr(0, 10), "\r\ndone!\r\nT");
  // Every open is closed before anything else happens.
  const auto& events = fake::Fake().events;
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].rfind("open ", 0) == 0 && events[i] != "open locked" && events[i] != "open readonly") {
      ASSERT_LT(i + 1, events.size());
      EXPECT_EQ(events[i + 1], "close") << events[i];
    }
  }
  EXPECT_EQ(events.back(), "end");
}

TEST_F(DriverTest, NegativeAgeReachesIntoTheFuture) {
  fake::Fake().entries = {{"in2", kAttrArchive, DaysAgo(-2)}, {"in3", kAttrArchive, DaysAgo(-3)},
                          {"now", kAttrArchive, DaysAgo(0)}};
  Run({"/D:-2"});
  EXPECT_EQ(Removed(), (std::vector<std::string>{"in2", "now"}));
}

TEST_F(DriverTest, VerboseReportsAfterTheDeletionAndRefusalsAlways) {
  fake::Fake().entries = {{"gone", kAttrArchive, DaysAgo(40), 0, 0, 0, 1000},
                          {"a|12b", kAttrArchive, DaysAgo(40), 0, 0, 0, 234},
                          {"stuck", kAttrArchive, DaysAgo(40), 0, 0, 5, 99}};
  std::string text = Run({"/D:30", "/V"});
  EXPECT_EQ(text,
            "Deleting files last written on or before 11-22-2026.\r\n"
            "file: gone - deleted.\r\n"
            "file: a|12b - deleted.\r\n"
            "file: stuck - could not be deleted (access denied).\r\n"
            "2 files deleted (1,234 bytes); 1 could not be deleted.\r\n"
            "\r\ndone!\r\nTime elapsed: 0.00 seconds\r\n");
  std::string coloured = fake::ColouredText();
  EXPECT_NE(coloured.find("file: {0F}a|12b {07}- deleted."), std::string::npos);
  EXPECT_NE(coloured.find("{0F}stuck {0C}- could not be deleted (access denied)."), std::string::npos);

  // Without /V a refusal is still reported, a success is not.
  fake::Reset();
  fake::Fake().entries = {{"gone", kAttrArchive, DaysAgo(40)}, {"stuck", kAttrArchive, DaysAgo(40), 0, 0, 5}};
  text = Run({"/D:30"});
  EXPECT_EQ(text.substr(0, text.find("done!")), "file: stuck - could not be deleted (access denied).\r\n\r\n");
}

TEST_F(DriverTest, PromptAsksUntilYesOrNo) {
  fake::Fake().entries = {{"one", kAttrArchive, DaysAgo(40)},
                          {"two", kAttrArchive, DaysAgo(40)},
                          {"three", kAttrArchive, DaysAgo(40)},
                          {"four", kAttrArchive, DaysAgo(40)}};
  // one: y. two: x, then n. three: F1 (0, 59) is one key, then N. four:
  // Enter, Y.
  fake::Fake().keys = {'y', 'x', 'n', '\0', ';', 'N', '\r', 'Y'};
  std::string text = Run({"/D:30", "/P", "/V"});
  EXPECT_EQ(text,
            "Deleting files last written on or before 11-22-2026.\r\n"
            "Delete one (Y/n)? y\r\n"
            "file: one - deleted.\r\n"
            "Delete two (Y/n)? x\r\n"
            "Delete two (Y/n)? n\r\n"
            "Delete three (Y/n)? ?\r\n"
            "Delete three (Y/n)? N\r\n"
            "Delete four (Y/n)? ?\r\n"
            "Delete four (Y/n)? Y\r\n"
            "file: four - deleted.\r\n"
            "2 files deleted (0 bytes).\r\n"
            "\r\ndone!\r\nTime elapsed: 0.00 seconds\r\n");
  EXPECT_EQ(Removed(), (std::vector<std::string>{"one", "four"}));
  EXPECT_TRUE(fake::Fake().keys.empty());
  std::string coloured = fake::ColouredText();
  // The cutoff line leaves grey in force for the prompt.
  EXPECT_NE(coloured.find("{07}.\r\nDelete {0F}one{07} (Y/n)? y"), std::string::npos);
}

// An extended key is one key and neither answer, whatever its scan code
// reads as: it is shown as "?" and the question is asked again.
TEST_F(DriverTest, ExtendedKeyIsNeitherYesNorNo) {
  struct Case {
    const char* key;
    char scan;
  } cases[] = {
      {"Shift-F6", 0x59},  // "Y"
      {"Alt-2", 0x79},     // "y"
      {"Alt-F7", 0x6E},    // "n"
      {"Alt-F1", 0x68},    // "h"
      {"F1", 0x3B},        // ";"
      {"Up", 0x48},        // "H"
      {"Ctrl-@", 0x03},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    fake::Reset();
    fake::Fake().entries = {{"old", kAttrArchive, DaysAgo(40)}};
    fake::Fake().keys = {'\0', c.scan, 'n'};
    std::string text = Run({"/D:30", "/P"});
    EXPECT_EQ(text.substr(0, text.find("done!")),
              "Delete old (Y/n)? ?\r\n"
              "Delete old (Y/n)? n\r\n\r\n");
    EXPECT_TRUE(Removed().empty());
    EXPECT_TRUE(fake::Fake().keys.empty());
  }
  // Esc is a key of one character: shown as "?", asked again.
  fake::Reset();
  fake::Fake().entries = {{"old", kAttrArchive, DaysAgo(40)}};
  fake::Fake().keys = {'\x1b', 'y'};
  std::string text = Run({"/D:30", "/P"});
  EXPECT_EQ(text.substr(0, text.find("done!")),
            "Delete old (Y/n)? ?\r\n"
            "Delete old (Y/n)? y\r\n\r\n");
  EXPECT_EQ(Removed(), (std::vector<std::string>{"old"}));
}

TEST_F(DriverTest, PromptShowsTheNameAsItIs) {
  fake::Fake().entries = {{"x|15\x1b[2J", kAttrArchive, DaysAgo(40)}};
  fake::Fake().keys = {'|', 'n'};
  std::string text = Run({"/D:30", "/P"});
  EXPECT_EQ(text.substr(0, text.find("done!")),
            "Delete x|15?[2J (Y/n)? |\r\n"
            "Delete x|15?[2J (Y/n)? n\r\n\r\n");
}

TEST_F(DriverTest, SearchThatCannotStartIsReported) {
  fake::Fake().searchFirstStatus = 5;
  std::string text = Run({"/D:30"});
  EXPECT_EQ(text.substr(0, text.find("done!")), "The directory could not be searched.\r\n\r\n");

  fake::Reset();
  fake::Fake().searchFirstStatus = kErrorNoMoreFiles;
  text = Run({"/D:30"});
  EXPECT_EQ(text.substr(0, text.find("done!")), "\r\n");
}

// A search that fails on the way is told after what was done before it,
// and the run closes as usual.
TEST_F(DriverTest, SearchThatFailsOnTheWayIsReported) {
  fake::Fake().entries = {{"old", kAttrArchive, DaysAgo(40)}};
  fake::Fake().searchEndStatus = 5;
  std::string text = Run({"/D:30", "/V"});
  EXPECT_EQ(text.substr(0, text.find("done!")),
            "Deleting files last written on or before 11-22-2026.\r\n"
            "file: old - deleted.\r\nThe directory could not be read to its end.\r\n"
            "1 file deleted (0 bytes).\r\n\r\n");
  EXPECT_NE(fake::ColouredText().find("{0C}The directory"), std::string::npos);
  EXPECT_EQ(exitCode, 0);
}

TEST_F(DriverTest, RunClosesWithElapsedTime) {
  fake::Fake().clocks = {ClockReading{23, 59, 59, 0}, ClockReading{0, 0, 1, 0}};
  std::string text = Run({"/D:30"});
  EXPECT_EQ(text, "\r\ndone!\r\nTime elapsed: 2.00 seconds\r\n");
  EXPECT_EQ(exitCode, 0);
  // The time line is in the colour "done!" set.
  EXPECT_EQ(fake::Fake().written.back().attribute, 0x07);
}

}  // namespace
