// End-to-end tests of the built agecut-dos and agecut-os2 on real
// directories, off a terminal and on a pseudo-terminal.
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/e2e_support.h"
#include "tests/programs.h"

namespace {

using e2e::Count;
using e2e::Exists;
using e2e::LocalDate;
using e2e::LocalTime;
using e2e::MakeFile;
using e2e::Names;
using e2e::Plain;
using e2e::TempDir;

using e2e::Program;

// Compared character for character as part of Banner(), so a change to the programs' wording must
// be repeated here.
const std::string kCredits = "By the agecut developers. Deletes by last-write date; /? for help.\n";
// Compared as the whole of what follows the banner, so a single extra line after the help text
// fails the tests that use it.
const std::string kUsage =
    "usage:  agecut [options] days old to delete\n"
    "\n"
    "options:\n"
    "  /D:xxx  Files older than xx days old will be deleted.\n"
    "  /V      Verbose mode. Output what is going on.\n"
    "  /P      Prompt for confirmation on delete of each file.\n"
    "  /?      This help screen.\n";
// Printed whenever the parameters leave no usable age: none given, zero, or not a number. The exit
// code is still 0.
const std::string kMissingAge = "You must specify /D:xx\n";

// Each test runs once per entry of e2e::kPrograms. The expectations are shared, and IsDos() picks
// between them where the two programs differ by design.
class EndToEnd : public ::testing::TestWithParam<Program> {
 protected:
  // Runs once before the suite's first test, because the file dates below are built from local
  // days and must all be counted in the same zone.
  static void SetUpTestSuite() { e2e::UseTestTimeZone(); }

  // The text as it appears off a terminal, where the rule of 80 dashes ends in a single line end.
  // Only the tag differs between the programs. The terminal tests can't use it, as colours and
  // line wrapping change the output there.
  std::string Banner() const {
    return "\nagecut v0.2 :: delete files older than xxx - " + std::string(GetParam().tag) + "\n" + kCredits +
           std::string(80, '-') + "\n";
  }

  // Runs the program in this test's own directory. With no input given, a prompt meets the end of
  // its input at once, which PipedAnswers relies on. Tests that need a deadline, another directory
  // or an environment call e2e::Run themselves.
  e2e::Result Run(const std::vector<std::string>& args, const std::string& input = "") {
    e2e::Options options;
    options.directory = dir.path();
    options.input = input;
    return e2e::Run(GetParam().path, args, options);
  }

  // What followed the banner; the banner itself is checked on the way.
  std::string AfterBanner(const e2e::Result& result) {
    std::string banner = Banner();
    EXPECT_EQ(result.output.substr(0, banner.size()), banner);
    // A missing or short banner has already failed the check above. The size test matters because
    // substr throws when its start lies past the end, which would hide that failure behind an
    // exception.
    return result.output.size() >= banner.size() ? result.output.substr(banner.size()) : result.output;
  }

  bool IsDos() const { return std::string(GetParam().name) == "dos"; }

  // GoogleTest builds a new fixture object for every test, so no test sees files left by another.
  // Tests that loop over several sweeps make a further TempDir per pass.
  TempDir dir;
};

// The program's name becomes the suffix of the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Programs, EndToEnd, ::testing::ValuesIn(e2e::kPrograms),
                         [](const ::testing::TestParamInfo<Program>& which) { return std::string(which.param.name); });

TEST_P(EndToEnd, NoParametersPrintBannerAndUsage) {
  e2e::Result result = Run({});
  EXPECT_EQ(result.output, Banner() + kUsage);
  EXPECT_EQ(result.exitCode, 0);
}

// The ends that come before the sweep: nothing is deleted on any of them.
TEST_P(EndToEnd, EarlyEnds) {
  // The ending is everything after the banner, so a case also proves that no sweep output follows.
  // Order matters in some of them: in /P /X /D:5 the bad parameter wins over the valid age after
  // it, and in /D:30 /D the later, empty /D takes back the age already given.
  struct Case {
    std::vector<std::string> args;
    std::string ending;
  } cases[] = {
      {{"/X"}, "Warning: /x is not a valid parameter!\n"},
      {{"/PV"}, "Warning: /pv is not a valid parameter!\n"},
      {{"/"}, "Warning: / is not a valid parameter!\n"},
      {{"/p:"}, "Warning: /p: is not a valid parameter!\n"},
      {{"/?x"}, "Warning: /?x is not a valid parameter!\n"},
      {{"/P", "/X", "/D:5"}, "Warning: /x is not a valid parameter!\n"},
      {{"/D:5", "/?"}, kUsage},
      {{"/d:5", "/v", "/?"}, kUsage},
      {{"/D:0"}, kMissingAge},
      {{"/D:abc"}, kMissingAge},
      {{"/D30"}, kMissingAge},
      {{"/D"}, kMissingAge},
      {{"/D:30", "/D"}, kMissingAge},
      {{"30"}, kMissingAge},
  };
  // At 400 days this file would go under /D:5 or /D:30, so finding it after each run shows that
  // the run ended before any sweep.
  MakeFile(dir / "old", LocalTime(400));
  for (const Case& c : cases) {
    e2e::Result result = Run(c.args);
    EXPECT_EQ(AfterBanner(result), c.ending) << c.args[0];
    EXPECT_EQ(result.exitCode, 0) << c.args[0];
    EXPECT_TRUE(Exists(dir / "old")) << c.args[0];
  }
}

TEST_P(EndToEnd, ParametersFollowThePlatform) {
  // A DOS command tail holds 127 characters: a /X after a 130-character
  // first parameter is cut off; OS/2 sees it.
  e2e::Result result = Run({std::string(130, 'a'), "/X"});
  EXPECT_EQ(AfterBanner(result), IsDos() ? kMissingAge : "Warning: /x is not a valid parameter!\n");

  // DOS splits at every character up to the blank; OS/2 keeps a parameter whole.
  result = Run({"/D:5\t/x"});
  // DOS splits at the tab and then meets /x as a parameter of its own. For OS/2 the tab and the /x
  // stay inside the value of /D, which then yields no age.
  EXPECT_EQ(AfterBanner(result), IsDos() ? "Warning: /x is not a valid parameter!\n" : kMissingAge);

  // A control character is a separator to DOS; OS/2 shows it harmlessly.
  result = Run({"/x\x1b[2J"});
  // DOS ends the first parameter at the escape character and warns about /x before it gets to the
  // rest. OS/2 keeps one parameter, shows the escape as a question mark and puts the J in lower
  // case like the other letters of a warning.
  EXPECT_EQ(AfterBanner(result), IsDos() ? "Warning: /x is not a valid parameter!\n"
                                         : "Warning: /x?[2j is not a valid parameter!\n");

  // An empty parameter: DOS never sees it, OS/2 skips it; alone, it leaves
  // no parameter at all.
  result = Run({""});
  EXPECT_EQ(AfterBanner(result), kUsage);
  result = Run({"", "/D:0"});
  EXPECT_EQ(AfterBanner(result), kMissingAge);
}

// The fixture of files that must go and files that must stay.
struct Fixture {
  // What a sweep with /D:30 must do with each name. The names are noted as the entries are made,
  // so the lists match what is on disk.
  std::vector<std::string> deleted;
  std::vector<std::string> kept;
};

Fixture MakeSweepFixture(const TempDir& dir) {
  Fixture f;
  auto old = [&](const std::string& name, time_t when) {
    MakeFile(dir / name, when);
    f.deleted.push_back(name);
  };
  auto young = [&](const std::string& name, time_t when) {
    MakeFile(dir / name, when);
    f.kept.push_back(name);
  };
  // The limit itself counts as old enough: with /D:30 a file of 30 days goes, while d29 below
  // stays.
  old("d30", LocalTime(30));
  old("d31", LocalTime(31));
  old("d365", LocalTime(365));
  // Age is counted in calendar days, not in hours. In a run at noon this file is about 29 and a
  // half days old and must go, while early29, made at 00:01 a day later by date, is also about 29
  // and a half days old and must stay.
  old("late30", LocalTime(30, 23, 59));
  old("y1999", LocalDate(1999, 6, 1));
  // Earlier than 1980, the first year a DOS file date can hold, so a date that wrapped or was
  // clamped upwards could make the file look young.
  old("y1975", LocalDate(1975, 6, 1));
  old(".hidden", LocalTime(100));
  old("a|12b", LocalTime(100));
  old("esc\x1b[31mred", LocalTime(100));
  young("d0", LocalTime(0));
  young("d1", LocalTime(1));
  young("d29", LocalTime(29));
  young("early29", LocalTime(29, 0, 1));
  young("tomorrow", LocalTime(-1));
  // Beyond 2038, where a signed 32-bit time overflows and would turn this date into one long past.
  young("y2090", LocalDate(2090, 1, 1));
  young("readonly", LocalTime(100));
  // Old enough to go, yet kept. Unlinking on Linux asks for write permission on the directory, not
  // on the file, so the system would allow it; only the program's own respect for the read-only
  // state keeps the file.
  chmod((dir / "readonly").c_str(), 0444);
  mkdir((dir / "olddir").c_str(), 0755);
  // The directory, the links and the fifo are all dated 100 days back, so that what keeps them is
  // their type and not their age.
  e2e::SetTime(dir / "olddir", LocalTime(100));
  f.kept.push_back("olddir");
  // A regular file of today, which stays by its date. It gives oldlink something to point at,
  // while dangling points at nothing.
  MakeFile(dir / "target", LocalTime(0));
  f.kept.push_back("target");
  symlink("target", (dir / "oldlink").c_str());
  e2e::SetTime(dir / "oldlink", LocalTime(100));
  f.kept.push_back("oldlink");
  symlink("nowhere", (dir / "dangling").c_str());
  e2e::SetTime(dir / "dangling", LocalTime(100));
  f.kept.push_back("dangling");
  // Opening a fifo for reading blocks until a writer comes, so a program that opened every entry
  // would hang here. The deadline in the sweep test turns that into a failure.
  mkfifo((dir / "fifo").c_str(), 0644);
  e2e::SetTime(dir / "fifo", LocalTime(100));
  f.kept.push_back("fifo");
  return f;
}

TEST_P(EndToEnd, SweepDeletesExactlyTheOldFiles) {
  // Both modes must delete the same files and may differ only in what they print. Each pass needs
  // a fresh fixture, since the first sweep removes the old files.
  for (bool verbose : {false, true}) {
    TempDir sweep;
    Fixture f = MakeSweepFixture(sweep);
    e2e::Options options;
    options.directory = sweep.path();
    options.deadlineSeconds = 30;
    std::vector<std::string> args = {"/D:30"};
    if (verbose) args.push_back("/V");
    e2e::Result result = e2e::Run(GetParam().path, args, options);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    for (const std::string& name : f.deleted) EXPECT_FALSE(Exists(sweep / name)) << name << " should be gone";
    for (const std::string& name : f.kept) EXPECT_TRUE(Exists(sweep / name)) << name << " should stay";
    // The name with an escape character in it must not reach the output raw, where it could change
    // the colours of a terminal.
    EXPECT_EQ(result.output.find('\x1b'), std::string::npos);
    std::string rest = AfterBanner(result);
    if (verbose) {
      EXPECT_EQ(Count(rest, " - deleted.\n"), static_cast<int>(f.deleted.size()));
      // A bar begins a colour code in the program's own texts, but in a file name it must come out
      // as it is.
      EXPECT_NE(rest.find("file: a|12b - deleted.\n"), std::string::npos);
      EXPECT_NE(rest.find("file: esc?[31mred - deleted.\n"), std::string::npos);
      EXPECT_NE(rest.find("file: .hidden - deleted.\n"), std::string::npos);
    } else {
      // The closing text comes directly after the banner, so without /V no deletion was reported.
      EXPECT_EQ(rest.substr(0, 7), "\ndone!\n");
    }
    // Entries that are kept on purpose, such as readonly and olddir, are passed over in silence
    // and not reported as failures.
    EXPECT_EQ(Count(rest, "could not"), 0);
    EXPECT_NE(rest.find("\ndone!\nTime elapsed: "), std::string::npos);
  }
}

TEST_P(EndToEnd, AgeOptionsThatReachTheSweep) {
  // Each pair of files lies one day apart on either side of the limit. The character after /D may
  // be anything, so /Dx7 means 7. The value is read for three characters, so /D:1234 means 123.
  // The last /D wins, and a bare 30 changes nothing. With /D:-2 the limit lies in the future: a
  // file dated two days ahead goes, one dated three days ahead stays.
  struct Case {
    std::vector<std::string> args;
    int deletedDays;  // a file this old goes
    int keptDays;     // a file this old stays
  } cases[] = {
      {{"/D=7"}, 7, 6},  {{"/Dx7"}, 7, 6}, {{"/D:1234"}, 123, 122}, {{"/D:5", "/D:50"}, 50, 49},
      {{"/D:-2"}, -2, -3}, {{"/d:1"}, 1, 0}, {{"30", "/D:30"}, 30, 29},
  };
  for (const Case& c : cases) {
    TempDir sweep;
    MakeFile(sweep / "go", LocalTime(c.deletedDays));
    MakeFile(sweep / "stay", LocalTime(c.keptDays));
    e2e::Options options;
    options.directory = sweep.path();
    e2e::Result result = e2e::Run(GetParam().path, c.args, options);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(Names(sweep.path()), std::vector<std::string>{"stay"}) << c.args.back();
  }
}

TEST_P(EndToEnd, RefusedDeletionIsReportedNeverClaimed) {
  MakeFile(dir / "stuck", LocalTime(100));
  MakeFile(dir / "free", LocalTime(100));
  if (geteuid() == 0) {
    // As root, only an immutable directory refuses an unlink.
    if (system(("chattr +i '" + dir.path() + "' 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "no chattr +i here";
  } else {
    // Without write permission on the directory no entry can be unlinked, while reading and
    // searching it still work, so the sweep finds the files and then fails on each.
    chmod(dir.path().c_str(), 0555);
  }
  e2e::Result plain = Run({"/D:30"});
  e2e::Result verbose = Run({"/D:30", "/V"});
  // The directory is made writable again before any check is made, so that it can be cleaned up
  // whatever the checks find.
  if (geteuid() == 0) {
    int ignored = system(("chattr -i '" + dir.path() + "'").c_str());
    (void)ignored;
  }
  chmod(dir.path().c_str(), 0755);
  for (const e2e::Result* result : {&plain, &verbose}) {
    // Checked for both runs: a refusal is reported even without /V, and it does not change the
    // exit code.
    std::string rest = AfterBanner(*result);
    EXPECT_NE(rest.find("file: stuck - could not be deleted.\n"), std::string::npos) << rest;
    EXPECT_NE(rest.find("file: free - could not be deleted.\n"), std::string::npos) << rest;
    EXPECT_EQ(Count(rest, "- deleted."), 0);
    EXPECT_EQ(result->exitCode, 0);
  }
  EXPECT_TRUE(Exists(dir / "stuck"));
}

TEST_P(EndToEnd, PipedAnswers) {
  MakeFile(dir / "a", LocalTime(100));
  // Two answers with no line end between them. The x is neither yes nor no, so the same question
  // is asked again and takes the Y.
  e2e::Result result = Run({"/D:30", "/P", "/V"}, "xY");
  std::string expected = "Delete a (Y/n)? x\nDelete a (Y/n)? Y\nfile: a - deleted.\n\ndone!\n";
  // Only the beginning is compared, because the elapsed time that follows varies from run to run.
  EXPECT_EQ(AfterBanner(result).substr(0, expected.size()), expected);
  EXPECT_FALSE(Exists(dir / "a"));

  // At the end of the input the answer is no: nothing goes, the run ends.
  MakeFile(dir / "b", LocalTime(100));
  MakeFile(dir / "c", LocalTime(100));
  result = Run({"/D:30", "/P"});
  EXPECT_EQ(result.exitCode, 0);
  // Both files are asked about, and the answer assumed at the end of the input is echoed as N each
  // time.
  EXPECT_EQ(Count(result.output, "(Y/n)? N\n"), 2);
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"b", "c"}));
}

// ---- On a terminal -------------------------------------------------------

TEST_P(EndToEnd, TerminalShowsColoursAndTheRuleLeavesAnEmptyLine) {
  e2e::Options options;
  options.directory = dir.path();
  e2e::TerminalResult result = e2e::RunOnTerminal(GetParam().path, {}, options, {});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.output.find("\x1b[0;1magecut v0.2"), std::string::npos);  // white: bold default
  EXPECT_NE(result.output.find("\x1b[0;90m---"), std::string::npos);         // the rule in dark grey
  EXPECT_EQ(result.output.find('|'), std::string::npos);                     // no colour code shown
  std::string plain = Plain(result.output);
  // The 80 dashes fill the row, so the line breaks there by itself, and the rule's own line end
  // then leaves an empty line. Off a terminal there is no such line, as Banner() shows.
  EXPECT_NE(plain.find(std::string(80, '-') + "\n\nusage:  agecut"), std::string::npos) << plain;
  // The terminal is left in its default colours.
  EXPECT_EQ(result.output.substr(result.output.rfind("\x1b["), 4), "\x1b[0m");

  // NO_COLOR takes away the sequences but not the layout: the empty line after the rule must still
  // be there.
  options.environment = {"NO_COLOR=1"};
  result = e2e::RunOnTerminal(GetParam().path, {}, options, {});
  EXPECT_EQ(result.output.find('\x1b'), std::string::npos);
  EXPECT_NE(Plain(result.output).find(std::string(80, '-') + "\n\nusage:  agecut"), std::string::npos);
}

TEST_P(EndToEnd, TerminalWrapsAtItsOwnWidth) {
  e2e::Options options;
  options.directory = dir.path();
  // The last argument is the width. The 20 dashes left over do not fill a row of 60, so no empty
  // line follows the rule here.
  e2e::TerminalResult result = e2e::RunOnTerminal(GetParam().path, {"/X"}, options, {}, 60);
  // 60 dashes, the host's own line break, 20 more and the rule's line end.
  EXPECT_NE(Plain(result.output).find(std::string(60, '-') + "\n" + std::string(20, '-') + "\n"),
            std::string::npos);
}

TEST_P(EndToEnd, PromptOnTerminal) {
  MakeFile(dir / "f1", LocalTime(100));
  MakeFile(dir / "f2", LocalTime(100));
  MakeFile(dir / "f3", LocalTime(100));
  MakeFile(dir / "f4", LocalTime(100));
  e2e::Options options;
  options.directory = dir.path();
  options.deadlineSeconds = 30;
  // Entries come in the file system's order: answer each prompt by name.
  std::vector<e2e::Step> steps;
  // The keys are given in order, one per question. A key that is neither yes nor no brings the
  // same question again, so f3 needs two.
  struct Plan {
    std::string name;
    std::vector<std::string> keys;
    bool deleted;
  } plans[] = {
      {"f1", {"y"}, true},
      {"f2", {"Y"}, true},
      {"f3", {"x", "n"}, false},
      {"f4", {"\x1bOP", "N"}, false},
  };
  // The order, from a run that answers no to everything.
  std::vector<std::string> order;
  {
    // A trial run with null input answers no to every question and so leaves all four files for
    // the real run, while its prompts show the order in which the directory is read.
    e2e::Result listing = e2e::Run(GetParam().path, {"/D:30", "/P"}, [&] {
      e2e::Options o = options;
      o.inputFromNull = true;
      return o;
    }());
    for (size_t at = listing.output.find("Delete "); at != std::string::npos;
         at = listing.output.find("Delete ", at + 1)) {
      // Skips the 7 characters of "Delete " and takes the two of the name, so the files in this
      // test must keep names of exactly two characters.
      order.push_back(listing.output.substr(at + 7, 2));
    }
  }
  // The steps are built from this order. With a prompt missed here, the keys meant for one file
  // would answer for another.
  ASSERT_EQ(order.size(), 4u);
  for (const std::string& name : order) {
    for (const Plan& plan : plans) {
      if (plan.name != name) continue;
      for (size_t k = 0; k < plan.keys.size(); ++k) {
        steps.push_back({"(Y/n)? ", plan.keys[k]});
        // F1 arrives as one key but answers two questions, so this step takes up the second prompt
        // without sending anything. Otherwise the N would be matched to that prompt, one question
        // too early.
        if (plan.keys[k] == "\x1bOP") steps.push_back({"(Y/n)? ", ""});  // 0, then 59: two answers
      }
    }
  }
  e2e::TerminalResult result = e2e::RunOnTerminal(GetParam().path, {"/D:30", "/P", "/V"}, options, steps);
  ASSERT_FALSE(result.timedOut) << Plain(result.output);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(result.terminalRestored);
  std::string plain = Plain(result.output);
  EXPECT_NE(plain.find("Delete f1 (Y/n)? y\nfile: f1 - deleted.\n"), std::string::npos) << plain;
  EXPECT_NE(plain.find("Delete f2 (Y/n)? Y\nfile: f2 - deleted.\n"), std::string::npos) << plain;
  EXPECT_NE(plain.find("Delete f3 (Y/n)? x\nDelete f3 (Y/n)? n\n"), std::string::npos) << plain;
  EXPECT_NE(plain.find("Delete f4 (Y/n)? ?\nDelete f4 (Y/n)? ;\nDelete f4 (Y/n)? N\n"), std::string::npos)
      << plain;
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"f3", "f4"}));
}

// Every character is one answer: an extended key is two (0, then its scan
// code), and Esc is one.
TEST_P(EndToEnd, ExtendedKeysAnswerTwice) {
  MakeFile(dir / "old", LocalTime(100));
  e2e::Options options;
  options.directory = dir.path();
  options.deadlineSeconds = 30;
  // A step without keys stands for the second question that an extended key answers with its scan
  // code. The lone Esc has no such step after it, as it counts once.
  std::vector<e2e::Step> steps = {{"(Y/n)? ", "\x1b[A"},  {"(Y/n)? "}, {"(Y/n)? ", "\x1b[21~"}, {"(Y/n)? "},
                                  {"(Y/n)? ", "\x1b[1;5D"}, {"(Y/n)? "}, {"(Y/n)? ", "\x1b"},     {"(Y/n)? ", "n"}};
  e2e::TerminalResult result = e2e::RunOnTerminal(GetParam().path, {"/D:30", "/P"}, options, steps);
  ASSERT_FALSE(result.timedOut) << Plain(result.output);
  std::string plain = Plain(result.output);
  // Up (72 "H"), F10 (68 "D"), Ctrl+Left (75 "K"), a lone Esc, then n.
  std::string expected;
  // One echo per question, eight in all. The 0 of an extended key and the Esc both show as a
  // question mark; the scan codes show as the letters they stand for, none of which is a yes or a
  // no, so the question returns until the n.
  for (const char* echo : {"?", "H", "?", "D", "?", "K", "?", "n"}) expected += std::string("Delete old (Y/n)? ") + echo + "\n";
  EXPECT_NE(plain.find(expected), std::string::npos) << plain;
  EXPECT_TRUE(Exists(dir / "old"));
  EXPECT_TRUE(result.terminalRestored);
}

TEST_P(EndToEnd, CtrlCAtThePromptDeletesNothingMore) {
  MakeFile(dir / "a", LocalTime(100));
  MakeFile(dir / "b", LocalTime(100));
  e2e::Options options;
  options.directory = dir.path();
  options.deadlineSeconds = 30;
  e2e::TerminalResult result =
      e2e::RunOnTerminal(GetParam().path, {"/D:30", "/P"}, options, {{"(Y/n)? ", "\x03"}});
  ASSERT_FALSE(result.timedOut);
  EXPECT_TRUE(result.terminalRestored);
  // The DOS program handles the break itself, shows ^C and exits with 255, while the OS/2 one dies
  // of the signal. Both must put the terminal back first.
  if (IsDos()) {
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_NE(Plain(result.output).find("^C\n"), std::string::npos);
  } else {
    EXPECT_EQ(result.signal, SIGINT);
  }
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a", "b"}));
  // One prompt only: the break ends the run and is not taken as a no that moves on to the second
  // file.
  EXPECT_EQ(Count(result.output, "(Y/n)? "), 1);
}

}  // namespace

namespace {

// Returns the first readable library of the usual install paths, or null, on which the caller
// skips its test.
const char* FakeTimeLibrary() {
  for (const char* path : {"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                           "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
                           "/usr/lib/faketime/libfaketime.so.1"}) {
    if (access(path, R_OK) == 0) return path;
  }
  return nullptr;
}

// A cleanup job started a second before midnight: the clock runs fast, the
// sweep passes midnight, and the run still closes normally.
TEST_P(EndToEnd, SweepAcrossMidnightClosesNormally) {
  const char* library = FakeTimeLibrary();
  if (library == nullptr) GTEST_SKIP() << "libfaketime is not installed";
  const int kFiles = 3000;
  // Enough files to keep the sweep busy past midnight. They are 100 days old, so they count as old
  // on either side of it, and young is at most one day old by then.
  for (int i = 0; i < kFiles; ++i) MakeFile(dir / e2e::NumberedName("old", i), LocalTime(100), "");
  MakeFile(dir / "young", LocalTime(0));
  time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  char start[64];
  // The clock starts at today's date, one second before midnight, and runs 200 times too fast, so
  // midnight comes after 5 milliseconds of real time.
  std::strftime(start, sizeof start, "@%Y-%m-%d 23:59:59 x200", &local);
  e2e::Options options;
  options.directory = dir.path();
  // Preloading puts the library ahead of the AddressSanitizer runtime, which in a sanitized build
  // refuses to start unless its link order check is turned off.
  options.environment = {std::string("LD_PRELOAD=") + library, std::string("FAKETIME=") + start,
                         "ASAN_OPTIONS=verify_asan_link_order=0"};
  e2e::Result result = e2e::Run(GetParam().path, {"/D:30"}, options);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"young"});
  std::string rest = AfterBanner(result);
  EXPECT_EQ(rest.substr(0, 7), "\ndone!\n") << rest;
  EXPECT_EQ(rest.find("Error"), std::string::npos);
  // The elapsed time is read off the fast clock: at least the second to
  // midnight, and not a day's worth.
  double seconds = 0;
  ASSERT_EQ(std::sscanf(rest.c_str(), "\ndone!\nTime elapsed: %lf seconds", &seconds), 1) << rest;
  EXPECT_GE(seconds, 1.0);
  // At 200 times the speed, 3600 seconds are 18 real ones, ample for the sweep. A time wrong by a
  // day would be off by 86400 and fail one of the two bounds.
  EXPECT_LT(seconds, 3600.0);
}

}  // namespace
