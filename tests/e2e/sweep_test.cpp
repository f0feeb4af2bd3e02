// The sweep of both built programs on real directories: what goes, what
// stays, what is reported, and a sweep across midnight.
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/e2e/program_test.h"

namespace e2e {
namespace {

class Sweep : public e2e::ProgramTest {};
AGECUT_PROGRAM_SUITE(Sweep);

// The fixture of files that must go and files that must stay.
struct Fixture {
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
  old("d30", LocalTime(30));
  old("d31", LocalTime(31));
  old("d365", LocalTime(365));
  old("late30", LocalTime(30, 23, 59));
  old("y1999", LocalDate(1999, 6, 1));
  old("y1975", LocalDate(1975, 6, 1));
  old(".hidden", LocalTime(100));
  old("a|12b", LocalTime(100));
  old("esc\x1b[31mred", LocalTime(100));
  young("d0", LocalTime(0));
  young("d1", LocalTime(1));
  young("d29", LocalTime(29));
  young("early29", LocalTime(29, 0, 1));
  young("tomorrow", LocalTime(-1));
  young("y2090", LocalDate(2090, 1, 1));
  young("readonly", LocalTime(100));
  chmod((dir / "readonly").c_str(), 0444);
  mkdir((dir / "olddir").c_str(), 0755);
  e2e::SetTime(dir / "olddir", LocalTime(100));
  f.kept.push_back("olddir");
  MakeFile(dir / "target", LocalTime(0));
  f.kept.push_back("target");
  symlink("target", (dir / "oldlink").c_str());
  e2e::SetTime(dir / "oldlink", LocalTime(100));
  f.kept.push_back("oldlink");
  symlink("nowhere", (dir / "dangling").c_str());
  e2e::SetTime(dir / "dangling", LocalTime(100));
  f.kept.push_back("dangling");
  mkfifo((dir / "fifo").c_str(), 0644);
  e2e::SetTime(dir / "fifo", LocalTime(100));
  f.kept.push_back("fifo");
  return f;
}

TEST_P(Sweep, SweepDeletesExactlyTheOldFiles) {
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
    EXPECT_EQ(result.output.find('\x1b'), std::string::npos);
    std::string rest = AfterBanner(result);
    if (verbose) {
      EXPECT_EQ(Count(rest, " - deleted.\n"), static_cast<int>(f.deleted.size()));
      EXPECT_NE(rest.find("file: a|12b - deleted.\n"), std::string::npos);
      EXPECT_NE(rest.find("file: esc?[31mred - deleted.\n"), std::string::npos);
      EXPECT_NE(rest.find("file: .hidden - deleted.\n"), std::string::npos);
    } else {
      EXPECT_EQ(rest.substr(0, 7), "\ndone!\n");
    }
    EXPECT_EQ(Count(rest, "could not"), 0);
    EXPECT_NE(rest.find("\ndone!\nTime elapsed: "), std::string::npos);
  }
}

TEST_P(Sweep, AgeOptionsThatReachTheSweep) {
  struct Case {
    std::vector<std::string> args;
    int deletedDays;  // a file this old goes
    int keptDays;     // a file this old stays
  } cases[] = {
      {{"/D=7"}, 7, 6},  {{"/Dx7"}, 7, 6}, {{"/D:1234"}, 123, 122}, {{"/D:5", "/D:50"}, 50, 49},
      {{"/D:-2"}, -2, -3}, {{"/d:1"}, 1, 0}, {{"go", "stay", "/D:30"}, 30, 29},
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

TEST_P(Sweep, RefusedDeletionIsReportedNeverClaimed) {
  MakeFile(dir / "stuck", LocalTime(100));
  MakeFile(dir / "free", LocalTime(100));
  if (geteuid() == 0) {
    // As root, only an immutable directory refuses an unlink.
    if (system(("chattr +i '" + dir.path() + "' 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "no chattr +i here";
  } else {
    chmod(dir.path().c_str(), 0555);
  }
  e2e::Result plain = Run({"/D:30"});
  e2e::Result verbose = Run({"/D:30", "/V"});
  if (geteuid() == 0) {
    int ignored = system(("chattr -i '" + dir.path() + "'").c_str());
    (void)ignored;
  }
  chmod(dir.path().c_str(), 0755);
  for (const e2e::Result* result : {&plain, &verbose}) {
    std::string rest = AfterBanner(*result);
    EXPECT_NE(rest.find("file: stuck - could not be deleted (access denied).\n"), std::string::npos) << rest;
    EXPECT_NE(rest.find("file: free - could not be deleted (access denied).\n"), std::string::npos) << rest;
    EXPECT_EQ(Count(rest, "- deleted."), 0);
    EXPECT_EQ(result->exitCode, 0);
  }
  EXPECT_TRUE(Exists(dir / "stuck"));
}

TEST_P(Sweep, PipedAnswers) {
  MakeFile(dir / "a", LocalTime(100));
  e2e::Result result = Run({"/D:30", "/P", "/V"}, "xY");
  std::string expected = texts::Cutoff(false, DateText(LocalTime(30)), "\n") +
                         "Delete a (Y/n)? x\nDelete a (Y/n)? Y\nfile: a - deleted.\n1 file deleted (1 byte).\n\ndone!\n";
  EXPECT_EQ(AfterBanner(result).substr(0, expected.size()), expected);
  EXPECT_FALSE(Exists(dir / "a"));

  // At the end of the input the answer is no: nothing goes, the run ends.
  MakeFile(dir / "b", LocalTime(100));
  MakeFile(dir / "c", LocalTime(100));
  result = Run({"/D:30", "/P"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(Count(result.output, "(Y/n)? N\n"), 2);
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"b", "c"}));
}

// A cleanup job started a second before midnight: the clock runs fast, the
// sweep passes midnight, and the run still closes normally.
TEST_P(Sweep, SweepAcrossMidnightClosesNormally) {
  const char* library = FakeTimeLibrary();
  if (library == nullptr) GTEST_SKIP() << "libfaketime is not installed";
  const int kFiles = 3000;
  for (int i = 0; i < kFiles; ++i) MakeFile(dir / e2e::NumberedName("old", i), LocalTime(100), "");
  MakeFile(dir / "young", LocalTime(0));
  time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  char start[64];
  std::strftime(start, sizeof start, "@%Y-%m-%d 23:59:59 x200", &local);
  e2e::Options options;
  options.directory = dir.path();
  options.environment = {std::string("LD_PRELOAD=") + library, std::string("FAKETIME=") + start,
                         "ASAN_OPTIONS=verify_asan_link_order=0"};
  e2e::Result result = e2e::Run(GetParam().preloadable, {"/D:30"}, options);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"young"});
  std::string rest = AfterBanner(result);
  EXPECT_EQ(rest.substr(0, 7), "\ndone!\n") << rest;
  EXPECT_EQ(rest.find("Error"), std::string::npos);
  // The elapsed time is read off the fast clock: at least the second to
  // midnight, and not most of a day, as a count that wrapped at midnight
  // would give. The run's deadline keeps even a slow machine's figure
  // (200 times the real one) far below half a day.
  double seconds = 0;
  ASSERT_EQ(std::sscanf(rest.c_str(), "\ndone!\nTime elapsed: %lf seconds", &seconds), 1) << rest;
  EXPECT_GE(seconds, 1.0);
  EXPECT_LT(seconds, 43200.0);
}

}  // namespace
}  // namespace e2e
