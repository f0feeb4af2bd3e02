// The ends of a run that come before the sweep, and the parameters as each
// program takes them, on both built programs.
#include <string>
#include <vector>

#include "tests/e2e/program_test.h"

namespace e2e {
namespace {

const std::string kUsage = texts::Usage("\n");
const std::string kMissingAge = texts::MissingAge("\n");

class Options : public e2e::ProgramTest {};
AGECUT_PROGRAM_SUITE(Options);

TEST_P(Options, NoParametersPrintBannerAndUsage) {
  e2e::Result result = Run({});
  EXPECT_EQ(result.output, Banner() + kUsage);
  EXPECT_EQ(result.exitCode, 0);
}

// The ends that come before the sweep: nothing is deleted on any of them.
TEST_P(Options, EarlyEnds) {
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
      // A mask that names a drive or a directory, shown as given.
      {{"/D:30", "./old"}, "Warning: ./old is not a valid mask: it names a drive or directory!\n"},
      {{"/D:30", "logs/*.log"}, "Warning: logs/*.log is not a valid mask: it names a drive or directory!\n"},
      {{"C:*.TXT", "/D:30"}, "Warning: C:*.TXT is not a valid mask: it names a drive or directory!\n"},
      {{"/D:30", ".\\*.*"}, "Warning: .\\*.* is not a valid mask: it names a drive or directory!\n"},
      {{"/D:30", "old", "\\old"}, "Warning: \\old is not a valid mask: it names a drive or directory!\n"},
      {{"/D:30", "/V", "OLD:"}, "Warning: OLD: is not a valid mask: it names a drive or directory!\n"},
      {{"/D:5", "/?"}, kUsage},
      {{"/d:5", "/v", "/?"}, kUsage},
      {{"/D:0"}, kMissingAge},
      {{"/D:abc"}, kMissingAge},
      {{"/D30"}, kMissingAge},
      {{"/D"}, kMissingAge},
      {{"/D:30", "/D"}, kMissingAge},
      {{"30"}, kMissingAge},
  };
  MakeFile(dir / "old", LocalTime(400));
  for (const Case& c : cases) {
    e2e::Result result = Run(c.args);
    EXPECT_EQ(AfterBanner(result), c.ending) << c.args[0];
    EXPECT_EQ(result.exitCode, 0) << c.args[0];
    EXPECT_TRUE(Exists(dir / "old")) << c.args[0];
  }
}

// The host conventions: --help is the usage text, as /? is; --version is
// the name and the version alone. The first of the two decides; either only
// as a whole parameter, and neither is a name mask: nothing is deleted.
TEST_P(Options, HelpAndVersionAsOnEveryLinuxCommand) {
  const std::string version = std::string(IsDos() ? "agecut-dos" : "agecut-os2") + " " + AGECUT_VERSION + "\n";
  struct Case {
    std::vector<std::string> args;
    std::string output;
  } cases[] = {
      {{"--help"}, Banner() + kUsage},
      {{"/D:30", "--help"}, Banner() + kUsage},
      {{"--help", "--version"}, Banner() + kUsage},
      {{"--version"}, version},
      {{"/D:30", "/V", "--version"}, version},
      {{"--version", "--help"}, version},
  };
  MakeFile(dir / "old", LocalTime(400));
  MakeFile(dir / "--help", LocalTime(400));
  MakeFile(dir / "--version", LocalTime(400));
  for (const Case& c : cases) {
    e2e::Result result = Run(c.args);
    EXPECT_EQ(result.output, c.output) << c.args[0];
    EXPECT_EQ(result.exitCode, 0) << c.args[0];
    EXPECT_TRUE(Exists(dir / "old")) << c.args[0];
    EXPECT_TRUE(Exists(dir / "--help")) << c.args[0];
    EXPECT_TRUE(Exists(dir / "--version")) << c.args[0];
  }
  // Spelt any other way, they are name masks like any other parameter.
  e2e::Result result = Run({"--HELP", "--versions", "/D:30"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_FALSE(Exists(dir / "--help"));
  EXPECT_TRUE(Exists(dir / "--version"));
  EXPECT_TRUE(Exists(dir / "old"));
}

TEST_P(Options, ParametersFollowThePlatform) {
  // A DOS command tail holds 127 characters: a longer line is refused whole
  // (cut, it would be another request); OS/2 sees every parameter.
  e2e::Result result = Run({std::string(130, 'a'), "/X"});
  if (IsDos()) {
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.exitCode, 64);
  } else {
    EXPECT_EQ(AfterBanner(result), "Warning: /x is not a valid parameter!\n");
  }

  // DOS splits at every character up to the blank; OS/2 keeps a parameter whole.
  result = Run({"/D:5\t/x"});
  EXPECT_EQ(AfterBanner(result), IsDos() ? "Warning: /x is not a valid parameter!\n" : kMissingAge);

  // A control character is a separator to DOS; OS/2 shows it harmlessly.
  result = Run({"/x\x1b[2J"});
  EXPECT_EQ(AfterBanner(result), IsDos() ? "Warning: /x is not a valid parameter!\n"
                                         : "Warning: /x?[2j is not a valid parameter!\n");

}

// A mask the shell left empty ("$MASK") must not widen the run to every
// old file: OS/2 takes the empty parameter as the option loop does (the
// usage text), DOS, whose command tail cannot hold one, refuses the line.
TEST_P(Options, AnEmptyParameterSearchesNothing) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {""}, {"/D:30", ""}, {"", "/D:30"}, {"/D:30", "/V", "", "*.log"}}) {
    TempDir here;
    MakeFile(here / "old.txt", LocalTime(100));
    MakeFile(here / "old.log", LocalTime(100));
    Result result = e2e::Run(GetParam().path, args, In(here));
    if (IsDos()) {
      EXPECT_EQ(result.output, "");
      EXPECT_EQ(result.exitCode, 64);
      EXPECT_NE(result.errors.find("empty parameter"), std::string::npos) << result.errors;
    } else {
      EXPECT_EQ(AfterBanner(result), kUsage);
      EXPECT_EQ(result.exitCode, 0);
    }
    EXPECT_EQ(Names(here.path()), (std::vector<std::string>{"old.log", "old.txt"}));
  }
}

}  // namespace
}  // namespace e2e
