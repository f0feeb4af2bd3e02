// Refusals and their reasons, entries nothing could be learnt of, the
// bytes a deletion took, and the one reading of today that the cutoff line
// and the first file share, on the fake platform (today is 22 December
// 2026).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/driver.h"
#include "platform/systems/fake/fake_platform.h"
#include "tests/unit/run_fixture.h"

namespace {

using runs::DaysAgo;

class Refusals : public runs::RunFixture {};

std::string Sweep(const std::string& text) { return text.substr(0, text.find("done!")); }

// The reason comes from the platform's error number, in the refusal's
// colour; a number that says nothing a user could act on gives none.
TEST_F(Refusals, EachNamesItsReason) {
  struct Case {
    int status;
    const char* line;
  } cases[] = {
      {32, "file: f - could not be deleted (in use)."},
      {33, "file: f - could not be deleted (in use)."},
      {19, "file: f - could not be deleted (read-only)."},
      {5, "file: f - could not be deleted (access denied)."},
      {30, "file: f - could not be deleted (I/O error)."},
      {29, "file: f - could not be deleted (I/O error)."},
      {31, "file: f - could not be deleted."},
      {2, "file: f - could not be deleted."},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::Fake().entries = {{"f", kAttrArchive, DaysAgo(40), 0, 0, c.status}};
    std::string text = Run({"/D:30"});
    EXPECT_EQ(Sweep(text), std::string(c.line) + "\r\n\r\n") << c.status;
    std::string reason = std::string(c.line).substr(std::string("file: f ").size());
    EXPECT_NE(fake::ColouredText().find("{0F}f {0C}" + reason), std::string::npos) << c.status;
  }
}

// An entry the search lists but could not look at may be an old file: it is
// kept, reported and counted, in every mode, and never opened or asked
// about; one no mask selects is none of the run's business.
TEST_F(Refusals, AnEntryThatCouldNotBeLookedAtIsReported) {
  struct Case {
    std::vector<std::string> args;
    std::string sweep;
  } cases[] = {
      {{"/D:30"}, "file: dim - could not be deleted (I/O error).\r\n\r\n"},
      {{"/D:30", "/V"},
       "Deleting files last written on or before 11-22-2026.\r\n"
       "file: dim - could not be deleted (I/O error).\r\n"
       "file: old - deleted.\r\n"
       "1 file deleted (0 bytes); 1 could not be deleted.\r\n\r\n"},
      {{"/D:30", "/P"}, "file: dim - could not be deleted (I/O error).\r\nDelete old (Y/n)? n\r\n\r\n"},
      {{"/D:30", "/L"},
       "Listing files last written on or before 11-22-2026.\r\n"
       "file: dim - could not be looked at (I/O error).\r\n"
       "file: old  11-12-2026  0 bytes - would be deleted.\r\n"
       "1 file would be deleted (0 bytes); 1 could not be looked at.\r\n\r\n"},
      {{"/D:30", "old"}, "\r\n"},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::Entry dim{"dim", 0, 0};
    dim.lookStatus = 30;
    fake::Fake().entries = {dim, {"old", kAttrArchive, DaysAgo(40)}};
    fake::Fake().keys = {'n'};
    std::string text = Run(c.args);
    EXPECT_EQ(Sweep(text), c.sweep) << c.args.back();
    for (const std::string& event : fake::Fake().events) EXPECT_NE(event, "open dim");
    EXPECT_EQ(exitCode, 0);
  }
}

// The bytes counted are those of what the deletion took, as the platform's
// last look before it saw them, not the search's figure.
TEST_F(Refusals, TheCountHasTheBytesDeleted) {
  fake::Entry grown{"grown", kAttrArchive, DaysAgo(40), 0, 0, 0, 100};
  grown.removedSize = 4000;
  fake::Fake().entries = {grown, {"same", kAttrArchive, DaysAgo(40), 0, 0, 0, 20}};
  std::string text = Run({"/D:30", "/V"});
  EXPECT_NE(text.find("2 files deleted (4,020 bytes)."), std::string::npos) << text;
}

// A run started a moment before midnight: the cutoff line and the first
// file are judged by the same today; a later file by the new day.
TEST_F(Refusals, CutoffLineAndFirstFileShareToday) {
  fake::Fake().dates = {DateReading{2026, 12, 22, 2}, DateReading{2026, 12, 23, 3}};
  // 11-23 is 29 days before the 22nd and 30 before the 23rd.
  fake::Fake().entries = {{"first", kAttrArchive, fake::Stamp(2026, 11, 23)},
                          {"second", kAttrArchive, fake::Stamp(2026, 11, 23)}};
  std::string text = Run({"/D:30", "/V"});
  EXPECT_EQ(Sweep(text),
            "Deleting files last written on or before 11-22-2026.\r\n"
            "file: second - deleted.\r\n"
            "1 file deleted (0 bytes).\r\n\r\n");
  EXPECT_EQ(Removed(), std::vector<std::string>{"second"});
}

}  // namespace
