// Both built programs and the private names of the set-aside way: a name
// already taken never refuses a deletion, and what an interrupted run left
// under a private name is named in every mode and never deleted or listed.
#include <algorithm>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "tests/e2e/program_test.h"

namespace e2e {
namespace {

class SetAside : public e2e::ProgramTest {};
AGECUT_PROGRAM_SUITE(SetAside);

constexpr const char* kLeftOverLine = " - kept (left by an interrupted run; rename it back to keep it).\n";

// What a run killed between a move and its unlink or put-back leaves: an
// old file and a fresh one under private names of this program, one under
// the plain ".agecut-PID" that earlier versions used. Each is named once
// in every mode, with how to get it back, and stays whatever its age; the
// ordinary old file beside them goes (is listed under /L).
TEST_P(SetAside, LeftOversAreNamedInEveryModeAndNeverDeleted) {
  const std::vector<std::string> leftOvers = {".agecut-21028", ".agecut-4711-k3x9q2-report.txt",
                                              ".agecut-4711-k3x9q2-fresh.txt"};
  struct Case {
    std::vector<std::string> args;
    std::string answers;
  } cases[] = {
      {{"/D:30"}, ""},
      {{"/D:30", "/V"}, ""},
      {{"/D:30", "/L"}, ""},
      {{"/D:30", "/P"}, "y\ny\ny\ny\n"},
  };
  for (const Case& c : cases) {
    std::string mode = c.args.back();
    TempDir here;
    MakeFile(here / leftOvers[0], LocalTime(100));
    MakeFile(here / leftOvers[1], LocalTime(100));
    MakeFile(here / leftOvers[2], LocalTime(0));
    MakeFile(here / "old", LocalTime(100));
    Options options = In(here);
    options.input = c.answers;
    Result result = Run(c.args, options);
    EXPECT_EQ(result.exitCode, 0) << mode << result.errors;
    bool listing = mode == "/L";
    std::vector<std::string> want = leftOvers;
    if (listing) want.push_back("old");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Names(here.path()), want) << mode << "\n" << result.output;
    for (const std::string& name : leftOvers) {
      EXPECT_EQ(Count(result.output, "file: " + name + kLeftOverLine), 1) << mode << " " << name << "\n"
                                                                           << result.output;
      EXPECT_EQ(Count(result.output, name + " ("), 0) << mode << ": no question for " << name;
    }
    EXPECT_EQ(Count(result.output, "would be deleted."), listing ? 1 : 0) << mode << "\n" << result.output;
    if (mode == "/V" || listing) {
      EXPECT_NE(result.output.find("; 3 kept."), std::string::npos) << mode << "\n" << result.output;
    }
  }
}

// In a pid namespace the program is the same process number at every run:
// entries that a plain ".agecut-PID" of earlier runs would take are no
// reason to refuse a deletion, also under /P, where every deletion is set
// aside; they stay, named as what an interrupted run left.
TEST_P(SetAside, ATakenPrivateNameIsNoReasonToRefuse) {
  if (!MachineCan("unshare --pid --fork true")) GTEST_SKIP() << "cannot unshare a pid namespace here";
  for (const char* taken : {".agecut-1", ".agecut-2"}) MakeFile(dir / taken, LocalTime(0), "keep");
  for (const char* name : {"o1", "o2"}) MakeFile(dir / name, LocalTime(100));
  Options options = In(dir);
  options.wrapper = {"unshare", "--pid", "--fork"};
  options.input = "y\ny\n";
  Result result = Run({"/D:30", "/P", "/V"}, options);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{".agecut-1", ".agecut-2"})) << result.output;
  EXPECT_EQ(Count(result.output, " - deleted.\n"), 2) << result.output;
  EXPECT_EQ(Count(result.output, "could not be deleted"), 0) << result.output;
  EXPECT_EQ(Contents(dir / ".agecut-1"), "keep");
}

}  // namespace
}  // namespace e2e
