// Promises that must hold under faults and in containers, on both built
// programs: what is never deleted, and what is always reported.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/e2e/program_test.h"

namespace e2e {
namespace {

class Trust : public e2e::ProgramTest {};
AGECUT_PROGRAM_SUITE(Trust);

std::string Contents(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// DOS hands a program at most 127 characters of parameters. Cut there, the
// line below would ask for /D:3 instead of /D:300; agecut-dos refuses such
// a line whole and does nothing.
TEST_P(Trust, CommandLineLongerThanADosTailIsRefused) {
  MakeFile(dir / "d3", LocalTime(3));
  MakeFile(dir / "d300", LocalTime(300));
  std::vector<std::string> longLine(42, "/V");  // 125 characters with their blanks
  longLine.push_back("/D:300");                 // ... and the value past the 127th
  Result result = Run(longLine);
  if (IsDos()) {
    EXPECT_EQ(result.exitCode, 64);
    EXPECT_EQ(result.output, "");
    EXPECT_NE(result.errors.find("127 characters"), std::string::npos) << result.errors;
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"d3", "d300"}));
  } else {
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"d3"});
  }
  // A /P beyond the cut would be lost the same way.
  std::vector<std::string> prompted(62, "/V");
  prompted.insert(prompted.begin(), "/D:1");
  prompted.push_back("/P");
  result = Run(prompted);
  EXPECT_EQ(result.exitCode, IsDos() ? 64 : 0);
  EXPECT_TRUE(Exists(dir / "d3"));
  // A line of exactly 127 characters is a whole tail.
  std::vector<std::string> full(40, "/V");  // 119 characters with their blanks
  full.push_back("/D:1000");                // 127 in all
  result = Run(full);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.output.find("done!"), std::string::npos);
}

// agecut-os2 takes each parameter whole, but a text holds 255 characters: a
// longer parameter, cut, would be another request (a mask matching another
// name), so the run is refused; agecut-dos refuses the line as too long.
TEST_P(Trust, ParameterLongerThanATextIsRefused) {
  std::string name(255, 'n');
  MakeFile(dir / name, LocalTime(100));
  Result result = Run({"/D:30", name + "-and-more"});
  EXPECT_EQ(result.exitCode, 64);
  EXPECT_EQ(result.output, "");
  EXPECT_NE(result.errors.find("nothing was done"), std::string::npos) << result.errors;
  EXPECT_TRUE(Exists(dir / name));
  // A parameter of exactly 255 characters is whole (agecut-dos still finds
  // the line too long).
  result = Run({"/D:30", name});
  EXPECT_EQ(result.exitCode, IsDos() ? 64 : 0);
  EXPECT_EQ(Exists(dir / name), IsDos());
}

// The program's own standard input, output and error, when they are files
// in the swept directory, are never deleted, even when every file is old
// enough (/D:-1 reaches into tomorrow).
TEST_P(Trust, OwnStandardFilesAreNeverDeleted) {
  MakeFile(dir / "answers.txt", LocalTime(100), "");
  MakeFile(dir / "old", LocalTime(100));
  Options options = In(dir);
  options.inputFile = dir / "answers.txt";
  options.outputFile = dir / "run.log";
  options.errorFile = dir / "errors.log";
  Result result = Run({"/D:-1", "/V"}, options);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"answers.txt", "errors.log", "run.log"}));
  std::string log = Contents(dir / "run.log");
  EXPECT_NE(log.find("file: old - deleted.\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("run.log"), std::string::npos) << log;
}

// Ctrl-C during a verbose sweep whose record goes to a file: every file that
// is gone was reported, as the report line of a deletion is written whole
// before the break ends the run. (On the terminal itself the line driver
// throws away what it still holds when Ctrl-C is typed.)
TEST_P(Trust, CtrlCLeavesNoDeletionUnreported) {
  if (!IsDos()) GTEST_SKIP() << "agecut-os2 ends at once on SIGINT, as a host program does";
  const int kFiles = 30000;
  for (int attempt = 0; attempt < 2; ++attempt) {
    TempDir here, logs;
    for (int i = 0; i < kFiles; ++i) MakeFile(here / NumberedName("f", i), LocalTime(100), "");
    Options options = In(here);
    options.outputFile = logs / "run.log";
    Step interrupt{"", "\x03"};
    interrupt.before = [&] {
      while (Count(Contents(logs / "run.log"), " - deleted.") < 100) usleep(1000);
    };
    TerminalResult result = RunOnTerminal(GetParam().path, {"/D:30", "/V"}, options, {interrupt});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 255);
    size_t left = Names(here.path()).size();
    EXPECT_GT(left, 0u) << "the sweep ran to its end";
    std::string log = Contents(logs / "run.log");
    EXPECT_EQ(Count(log, " - deleted.\n"), kFiles - static_cast<int>(left));
    EXPECT_EQ(log.substr(log.size() - 3), "^C\n");
  }
}

// A verbose sweep into a log file holds whole lines and writes them in
// blocks; a signal that ends the run writes what it holds first, so every
// file that is gone is in the log, and no line twice.
TEST_P(Trust, SignalEndingTheRunLeavesNoDeletionUnreported) {
  const int kFiles = 30000;
  for (int signal : {SIGTERM, SIGHUP}) {
    TempDir here, logs;
    for (int i = 0; i < kFiles; ++i) MakeFile(here / NumberedName("f", i), LocalTime(100), "");
    Options options = In(here);
    options.outputFile = logs / "run.log";
    Step end{"", ""};
    end.signal = signal;
    end.before = [&] {
      for (int waited = 0; waited < 20000; ++waited) {
        if (Count(Contents(logs / "run.log"), " - deleted.") >= 100) break;
        usleep(1000);
      }
    };
    TerminalResult result = RunOnTerminal(GetParam().path, {"/D:30", "/V"}, options, {end});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.signal, signal);
    size_t left = Names(here.path()).size();
    EXPECT_GT(left, 0u) << "the sweep ran to its end";
    std::string log = Contents(logs / "run.log");
    EXPECT_EQ(Count(log, " - deleted.\n"), kFiles - static_cast<int>(left)) << signal;
    EXPECT_EQ(log.substr(log.size() - 12), " - deleted.\n") << "a line cut";
  }
}

// An inherited non-blocking output with a reader slower than the program:
// the program waits for it and goes on; nothing is lost.
TEST_P(Trust, NonBlockingOutputIsWaitedFor) {
  const int kFiles = 2000;
  const std::string stem(60, 'n');
  for (int i = 0; i < kFiles; ++i) MakeFile(dir / NumberedName(stem.c_str(), i), LocalTime(100), "");
  Options options = In(dir);
  options.nonBlockingOutput = true;
  options.readPauseMs = 1;
  Result result = Run({"/D:30", "/V"}, options);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_TRUE(Names(dir.path()).empty());
  EXPECT_EQ(Count(result.output, " - deleted.\n"), kFiles);
  EXPECT_NE(result.output.find("done!"), std::string::npos);
}

// A log that reaches the file size limit is a failed write: exit 74, not a
// death by SIGXFSZ; at most the file whose report failed goes unreported.
TEST_P(Trust, FileSizeLimitIsAFailedWrite) {
  const int kFiles = 300;
  for (int i = 0; i < kFiles; ++i) MakeFile(dir / NumberedName("old", i), LocalTime(100), "");
  TempDir logs;
  Options options = In(dir);
  options.outputFile = logs / "run.log";
  options.fileSizeLimit = 4096;
  Result result = Run({"/D:30", "/V"}, options);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitCode, 74);
  EXPECT_NE(result.errors.find("cannot write to standard output"), std::string::npos);
  int deleted = kFiles - static_cast<int>(Names(dir.path()).size());
  int reported = Count(Contents(logs / "run.log"), " - deleted.\n");
  EXPECT_GT(deleted, 0);
  EXPECT_LE(deleted - reported, 1) << deleted << " deleted, " << reported << " reported";
}

// The elapsed time of a run across a change to or from summer time is how
// long the run took, not an hour more or less.
TEST_P(Trust, ElapsedTimeAcrossSummerTimeChanges) {
  const char* library = FakeTimeLibrary();
  if (library == nullptr) GTEST_SKIP() << "libfaketime is not installed";
  // Two seconds before each change of kTimeZone in 2026, as UTC instants.
  for (time_t change : {time_t{1774745998} /* 2026-03-29 00:59:58 UTC */,
                        time_t{1792889998} /* 2026-10-25 00:59:58 UTC */}) {
    TempDir here;
    for (int i = 0; i < 3000; ++i) MakeFile(here / NumberedName("old", i), LocalTime(400), "");
    Options options = In(here);
    // An offset from now, so that the fake clock starts just before the
    // change and runs 200 times as fast.
    options.environment = {std::string("LD_PRELOAD=") + library,
                           "FAKETIME=" + std::to_string(change - time(nullptr)) + " x200",
                           "ASAN_OPTIONS=verify_asan_link_order=0"};
    Result result = Run({"/D:30"}, options);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    double seconds = -1;
    size_t at = result.output.find("Time elapsed: ");
    ASSERT_NE(at, std::string::npos) << result.output;
    ASSERT_EQ(std::sscanf(result.output.c_str() + at, "Time elapsed: %lf seconds", &seconds), 1);
    EXPECT_GE(seconds, 0.0) << change;
    EXPECT_LT(seconds, 1800.0) << change;
  }
}

// A terminal that takes no sequences gets plain text.
TEST_P(Trust, DumbTerminalGetsNoSequences) {
  Options options = In(dir);
  options.environment = {"TERM=dumb"};
  TerminalResult result = RunOnTerminal(GetParam().path, {"/X"}, options, {});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output.find('\x1b'), std::string::npos);
  EXPECT_NE(result.output.find("Warning: /x is not a valid parameter!"), std::string::npos);
}

// Inside a pid namespace of its own, the kernel's lock list leaves out every
// lock whose holder the namespace cannot see: a file locked from outside must
// still stay.
TEST_P(Trust, LocksFromOutsideAPidNamespaceAreSeen) {
  if (!MachineCan("unshare --pid --fork --mount-proc true")) GTEST_SKIP() << "cannot unshare a pid namespace here";
  std::vector<std::unique_ptr<LockHolder>> holders = LockedOldFiles(dir.path());
  ASSERT_FALSE(holders.empty()) << "the locks could not be taken";
  MakeFile(dir / "free", LocalTime(100));
  Options options = In(dir);
  options.wrapper = {"unshare", "--pid", "--fork", "--mount-proc"};
  Result result = Run({"/D:30", "/V"}, options);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(Names(dir.path()), kLockedNames);
  EXPECT_NE(result.output.find("file: free - deleted."), std::string::npos) << result.output;
  EXPECT_EQ(Count(result.output, "- could not be deleted (in use)."), 4) << result.output;
}

// More exclusive locks held elsewhere than the kernel's list is read for:
// each file is asked instead of the list being read again per question,
// and a locked file still stays.
TEST_P(Trust, ManyLocksElsewhereKeepTheCheckCheap) {
  if (!MachineCan("strace --seccomp-bpf -f -qq -e trace=none true")) GTEST_SKIP() << "strace is not installed";
  TempDir elsewhere;
  std::vector<std::string> held;
  for (int i = 0; i < 1100; ++i) {
    held.push_back(elsewhere / NumberedName("held", i));
    MakeFile(held.back(), LocalTime(0), "");
  }
  MakeFile(dir / "locked", LocalTime(100));
  held.push_back(dir / "locked");
  LockHolder holder(held, LockHolder::Kind::Flock);
  ASSERT_TRUE(holder.holding());
  const int kFiles = 2000;
  for (int i = 0; i < kFiles; ++i) MakeFile(dir / NumberedName("old", i), LocalTime(100), "");
  TempDir traces;
  Options options = In(dir);
  options.wrapper = {"strace", "--seccomp-bpf", "-f", "-qq", "-e", "trace=openat", "-o", traces / "calls"};
  options.environment = {"ASAN_OPTIONS=detect_leaks=0"};  // the leak checker cannot run under a tracer
  Result result = Run({"/D:30"}, options);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"locked"});
  EXPECT_LE(Count(Contents(traces / "calls"), "/proc/locks"), 2);
}

}  // namespace
}  // namespace e2e
