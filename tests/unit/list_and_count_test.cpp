// The list run (/L), the closing count and the cutoff line, on the fake
// platform (today is 22 December 2026).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/driver.h"
#include "platform/systems/fake/fake_platform.h"
#include "tests/unit/run_fixture.h"

namespace {

using runs::DaysAgo;

class ListRun : public runs::RunFixture {};

// The text up to the closing "done!".
std::string Sweep(const std::string& text) { return text.substr(0, text.find("done!")); }

TEST_F(ListRun, CutoffLineUnderVerboseAndListOnly) {
  struct Case {
    std::vector<std::string> args;
    std::string first;  // the first line after the banner
  } cases[] = {
      {{"/D:30", "/V"}, "Deleting files last written on or before 11-22-2026."},
      {{"/D:30", "/L"}, "Listing files last written on or before 11-22-2026."},
      {{"/D:1", "/V", "/L"}, "Listing files last written on or before 12-21-2026."},
      {{"/D:-2", "/V"}, "Deleting files last written on or before 12-24-2026."},
      {{"/D:-99", "/L"}, "Listing files last written on or before 03-31-2027."},
      {{"/D:999", "/P", "/V"}, "Deleting files last written on or before 03-28-2024."},
      {{"/D:30"}, ""},  // silent runs: only the sweep's empty line
      {{"/D:30", "/P"}, ""},
  };
  for (const Case& c : cases) {
    fake::Reset();
    std::string text = Run(c.args);
    EXPECT_EQ(text.substr(0, text.find("\r\n")), c.first) << c.args[0] << " " << c.args[1];
  }
  fake::Reset();
  Run({"/D:30", "/V"});
  EXPECT_NE(fake::ColouredText().find("{07}Deleting files last written on or before {0F}11-22-2026{07}.\r\n"),
            std::string::npos);
}

// Judged as a real run judges, nothing deleted, nothing asked (no key is in
// the script, so a prompt would fail the test); sizes past 4 GiB add up.
TEST_F(ListRun, ListsWhatWouldGoAndTouchesNothing) {
  fake::Fake().entries = {
      {"big", kAttrArchive, DaysAgo(40), 0, 0, 0, 6000000000u},
      {"huge", kAttrArchive, DaysAgo(365), 0, 0, 0, 4294967296u},
      {"one", kAttrArchive, DaysAgo(31), 0, 0, 0, 1},
      {"a|12b", kAttrArchive, DaysAgo(30), 0, 0, 0, 0},
      {"stuck", kAttrArchive, DaysAgo(40), 0, 0, 5, 7},  // a real run would be refused; /L says so
      {"young", kAttrArchive, DaysAgo(29), 0, 0, 0, 5},
      {"locked", kAttrArchive, DaysAgo(40), 32, 0, 0, 5},
      {"nostamp", kAttrArchive, DaysAgo(40), 0, 5, 0, 5},
      {"dir", kAttrDirectory, DaysAgo(40), 0, 0, 0, 4096},
      {"LABEL", kAttrVolume, DaysAgo(40)},
  };
  std::string text = Run({"/D:30", "/P", "/L"});
  EXPECT_EQ(Sweep(text),
            "Listing files last written on or before 11-22-2026.\r\n"
            "file: big  11-12-2026  6,000,000,000 bytes - would be deleted.\r\n"
            "file: huge  12-22-2025  4,294,967,296 bytes - would be deleted.\r\n"
            "file: one  11-21-2026  1 byte - would be deleted.\r\n"
            "file: a|12b  11-22-2026  0 bytes - would be deleted.\r\n"
            "file: stuck - would not be deleted (access denied).\r\n"
            "4 files would be deleted (10,294,967,297 bytes); 1 would not be deleted.\r\n"
            "\r\n");
  EXPECT_TRUE(Removed().empty());
  EXPECT_EQ(exitCode, 0);
  std::string coloured = fake::ColouredText();
  EXPECT_NE(coloured.find("{07}.\r\nfile: {0F}big{07}  11-12-2026  6,000,000,000 bytes - would be deleted.\r\n"),
            std::string::npos);
  EXPECT_NE(coloured.find("{0F}a|12b{07}  11-22-2026"), std::string::npos);
  EXPECT_NE(coloured.find("{0F}stuck {0C}- would not be deleted (access denied).\r\n"), std::string::npos) << coloured;
}

TEST_F(ListRun, CountForms) {
  struct Case {
    std::vector<fake::Entry> entries;
    std::vector<std::string> args;
    std::vector<char> keys;
    std::string count;
  } cases[] = {
      {{}, {"/D:30", "/V"}, {}, "0 files deleted."},
      {{}, {"/D:30", "/L"}, {}, "0 files would be deleted."},
      {{{"f", kAttrArchive, DaysAgo(40), 0, 0, 0, 1}}, {"/D:30", "/V"}, {}, "1 file deleted (1 byte)."},
      {{{"f", kAttrArchive, DaysAgo(40), 0, 0, 0, 1}}, {"/D:30", "/L"}, {}, "1 file would be deleted (1 byte)."},
      {{{"f", kAttrArchive, DaysAgo(40)}, {"g", kAttrArchive, DaysAgo(40), 0, 0, 5, 9}},
       {"/D:30", "/V"},
       {},
       "1 file deleted (0 bytes); 1 could not be deleted."},
      {{{"f", kAttrArchive, DaysAgo(40), 0, 0, 32}, {"g", kAttrArchive, DaysAgo(40), 0, 0, 5}},
       {"/D:30", "/V"},
       {},
       "0 files deleted; 2 could not be deleted."},
      {{{"f", kAttrArchive, DaysAgo(40), 0, 0, 0, 10}, {"g", kAttrArchive, DaysAgo(40), 0, 0, 0, 20}},
       {"/D:30", "/V", "/P"},
       {'y', 'n'},
       "1 file deleted (10 bytes)."},
      {{{"f", kAttrArchive, DaysAgo(40), 0, 0, 0, 10}, {"g", kAttrArchive, DaysAgo(40), 0, 0, 0, 20}},
       {"/D:30", "/V", "/P"},
       {'n', 'N'},
       "0 files deleted."},
      {{{"f", kAttrArchive, DaysAgo(40), 0, 0, 0, 3000000000u}, {"g", kAttrArchive, DaysAgo(40), 0, 0, 0, 3000000000u}},
       {"/D:30", "/V"},
       {},
       "2 files deleted (6,000,000,000 bytes)."},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::Fake().entries = c.entries;
    fake::Fake().keys.assign(c.keys.begin(), c.keys.end());
    std::string text = Sweep(Run(c.args));
    // The count is the last line before the sweep's closing empty line.
    std::string tail = c.count + "\r\n\r\n";
    ASSERT_GE(text.size(), tail.size()) << c.count;
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
  }

  // Thousands of files.
  fake::Reset();
  for (int i = 0; i < 1234; ++i) fake::Fake().entries.push_back({"f" + std::to_string(i), kAttrArchive, DaysAgo(40), 0, 0, 0, 1000});
  std::string text = Sweep(Run({"/D:30", "/V"}));
  EXPECT_NE(text.find("\r\n1,234 files deleted (1,234,000 bytes).\r\n\r\n"), std::string::npos);
}

// What a list run shows is what the real run that follows deletes: the
// same names in the same order, and the same count and bytes.
TEST_F(ListRun, ListThenRealRunAgree) {
  std::vector<fake::Entry> directory = {
      {"a.log", kAttrArchive, DaysAgo(40), 0, 0, 0, 100},    {"b.log", kAttrArchive, DaysAgo(29), 0, 0, 0, 200},
      {"c.txt", kAttrArchive, DaysAgo(365), 0, 0, 0, 300},   {"x1", kAttrArchive, DaysAgo(30), 0, 0, 0, 400},
      {"x2", kAttrArchive | kAttrHidden, DaysAgo(31), 0, 0, 0, 5000}, {"ro", kAttrReadOnly, DaysAgo(40), 5, 0, 0, 6},
      {"xdir", kAttrDirectory, DaysAgo(40)},                  {"future.log", kAttrArchive, DaysAgo(-1), 0, 0, 0, 7},
  };
  for (const std::vector<std::string>& masks :
       {std::vector<std::string>{}, std::vector<std::string>{"*.log", "X*"}, std::vector<std::string>{"c.txt"}}) {
    std::vector<std::string> args = masks;
    args.push_back("/D:30");
    args.push_back("/L");
    fake::Reset();
    fake::Fake().entries = directory;
    std::string listing = Sweep(Run(args));
    ASSERT_TRUE(Removed().empty());
    std::vector<std::string> listed;
    for (size_t at = listing.find("file: "); at != std::string::npos; at = listing.find("file: ", at + 1)) {
      listed.push_back(listing.substr(at + 6, listing.find("  ", at) - at - 6));
    }
    std::string listCount = listing.substr(listing.rfind("\r\n", listing.size() - 5) + 2);

    args.back() = "/V";
    fake::Reset();
    fake::Fake().entries = directory;
    std::string real = Sweep(Run(args));
    EXPECT_EQ(Removed(), listed);
    std::string realCount = real.substr(real.rfind("\r\n", real.size() - 5) + 2);
    std::string expected = listCount;
    expected.replace(expected.find(" would be deleted"), 17, " deleted");
    EXPECT_EQ(realCount, expected);
  }
}

// A file the system keeps for a reason of its own is named with that
// reason in every mode, a silent run too, and counted apart from the
// refusals; wherever the reason comes (the search, the open, the deletion).
TEST_F(ListRun, FilesKeptForAReasonAreNamedInEveryMode) {
  const std::vector<fake::Entry> directory = {
      {"LOG.TXT", kAttrArchive, DaysAgo(40), 0, kKeptMayBeOwnOutput, 0, 3},
      {"weird", kAttrArchive, DaysAgo(1), 0, 0, 0, 3, kKeptNotADosName},
      {"mine", kAttrArchive, DaysAgo(1), kKeptMayBeOwnOutput, 0, 0, 3},
      {"stale", kAttrArchive, DaysAgo(40), 0, 0, kKeptLeftOver, 3},
      // Kept for its date only where its age would have let it go.
      {"young", kAttrArchive, DaysAgo(1), 0, kKeptMayBeOwnOutput, 0, 3},
      {"old", kAttrArchive, DaysAgo(40), 0, 0, 0, 5},
      {"held", kAttrArchive, DaysAgo(40), 0, 0, 32, 5},
  };
  struct Case {
    std::vector<std::string> args;
    std::string count;  // the closing count, empty where none is written
  } cases[] = {
      {{"/D:30"}, ""},
      {{"/D:30", "/V"}, "1 file deleted (5 bytes); 1 could not be deleted; 4 kept."},
      // The list run foresees what the deletion will say.
      {{"/D:30", "/L"}, "1 file would be deleted (5 bytes); 1 would not be deleted; 4 kept."},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::Fake().entries = directory;
    std::string text = Sweep(Run(c.args));
    for (const char* line : {"file: LOG.TXT - kept (may be this run's output).\r\n",
                             "file: weird - kept (not a DOS name).\r\n",
                             "file: mine - kept (may be this run's output).\r\n"}) {
      EXPECT_NE(text.find(line), std::string::npos) << c.args.back() << ": " << line << " in\n" << text;
    }
    EXPECT_EQ(text.find("young"), std::string::npos) << text;
    EXPECT_NE(text.find("file: stale - kept (left by an interrupted run; rename it back to keep it)."), std::string::npos) << text;
    if (!c.count.empty()) {
      EXPECT_NE(text.find(c.count), std::string::npos) << text;
    }
  }
  fake::Reset();
  fake::Fake().entries = directory;
  Run({"/D:30"});
  EXPECT_NE(fake::ColouredText().find("{0E}- kept (may be this run's output)."), std::string::npos)
      << fake::ColouredText();
}

// A stamp whose month or day no calendar holds gives no age: the file is
// kept and named with its reason in every mode, whatever the minimum age,
// and never opened for deletion; a 29 February of a leap year is a date.
TEST_F(ListRun, ImpossibleDatesAreKeptInEveryMode) {
  const std::vector<fake::Entry> directory = {
      {"BLANK", kAttrArchive, 0, 0, 0, 0, 3},  // a directory entry left blank: month 0, day 0
      {"M0", kAttrArchive, fake::Stamp(2020, 0, 10), 0, 0, 0, 3},
      {"M13", kAttrArchive, fake::Stamp(2020, 13, 10), 0, 0, 0, 3},
      {"M15D31", kAttrArchive, fake::Stamp(2107, 15, 31), 0, 0, 0, 3},
      {"D0", kAttrArchive, fake::Stamp(2020, 5, 0), 0, 0, 0, 3},
      {"JUNE31", kAttrArchive, fake::Stamp(2020, 6, 31), 0, 0, 0, 3},
      {"FEB29", kAttrArchive, fake::Stamp(2023, 2, 29), 0, 0, 0, 3},
      {"CENTURY", kAttrArchive, fake::Stamp(2100, 2, 29), 0, 0, 0, 3},
      {"LEAP", kAttrArchive, fake::Stamp(2024, 2, 29), 0, 0, 0, 5},
      {"DIR", kAttrDirectory, 0, 0, 0, 0, 0},
  };
  const char* impossible[] = {"BLANK", "M0", "M13", "M15D31", "D0", "JUNE31", "FEB29", "CENTURY"};
  struct Case {
    std::vector<std::string> args;
    std::string count;  // the closing count, empty where none is written
  } cases[] = {
      {{"/D:30"}, ""},
      {{"/D:30", "/V"}, "1 file deleted (5 bytes); 8 kept."},
      {{"/D:30", "/L"}, "1 file would be deleted (5 bytes); 8 kept."},
      {{"/D:-999", "/V"}, "1 file deleted (5 bytes); 8 kept."},
      {{"/D:999", "/V"}, "1 file deleted (5 bytes); 8 kept."},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::Fake().entries = directory;
    std::string text = Sweep(Run(c.args));
    for (const char* name : impossible) {
      std::string line = std::string("file: ") + name + " - kept (date not valid).\r\n";
      EXPECT_NE(text.find(line), std::string::npos) << c.args[1 % c.args.size()] << ": " << line << " in\n" << text;
    }
    EXPECT_EQ(text.find("DIR"), std::string::npos) << text;
    if (!c.count.empty()) {
      EXPECT_NE(text.find(c.count), std::string::npos) << text;
    }
    for (const std::string& event : fake::Fake().events) {
      EXPECT_TRUE(event.rfind("remove ", 0) != 0 || event == "remove LEAP") << event;
    }
  }
}

// A name the system cannot hold whole (longer than a text in UTF-8, or not
// Unicode) is kept and named, whatever its age and in every mode: it can
// neither be matched against a mask nor opened by that name.
TEST_F(ListRun, ANameNotHeldWholeIsKeptInEveryMode) {
  const std::vector<fake::Entry> directory = {
      {"long?name", kAttrArchive, DaysAgo(1), 0, 0, 0, 3, kKeptNameNotHeld},
      {"old", kAttrArchive, DaysAgo(40), 0, 0, 0, 5},
  };
  for (const char* mode : {"/D:30", "/V", "/L"}) {
    std::vector<std::string> args = {"/D:30"};
    if (std::string(mode) != "/D:30") args.emplace_back(mode);
    fake::Reset();
    fake::Fake().entries = directory;
    std::string text = Sweep(Run(args));
    EXPECT_NE(text.find("file: long?name - kept (name too long or not Unicode).\r\n"), std::string::npos)
        << mode << ":\n" << text;
  }
}

}  // namespace
