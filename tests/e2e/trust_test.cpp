// Promises that must hold under faults and in containers, on both built
// programs: what is never deleted, and what is always reported.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/e2e/program_test.h"

namespace e2e {
namespace {

class Trust : public e2e::ProgramTest {};
AGECUT_PROGRAM_SUITE(Trust);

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
      const time_t deadline = time(nullptr) + kWaitSeconds;
      while (Count(Contents(logs / "run.log"), " - deleted.") < 100 && time(nullptr) < deadline) usleep(1000);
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

// A signal that ends a verbose sweep into a log file waits from a deletion
// to the end of its report line: every file that is gone is in the log,
// and no line is cut.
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

// A signal that ends the run while a report line waits on a reader that
// never reads (a full pipe) ends it all the same. With standard error
// /dev/null, the file of that one line may go unreported, no other; with
// standard error a file of its own, the block cut short is there whole.
TEST_P(Trust, SignalEndsARunWaitingOnAReaderThatNeverReads) {
  const int kFiles = 3000;  // report lines past what a pipe holds
  const std::string stem(60, 'w');
  for (bool errorsToFile : {false, true}) {
    TempDir here;
    TempDir logs;
    const std::string errorsPath = logs / "errors.log";
    for (int i = 0; i < kFiles; ++i) MakeFile(here / NumberedName(stem.c_str(), i), LocalTime(100), "");
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    pid_t child = fork();
    if (child == 0) {
      int none = open("/dev/null", O_RDWR);
      int errors = errorsToFile ? open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644) : none;
      if (none < 0 || errors < 0 || chdir(here.path().c_str()) != 0) _exit(127);
      dup2(none, 0);
      dup2(output[1], 1);
      dup2(errors, 2);
      close(output[0]);
      execl(GetParam().path, GetParam().path, "/D:30", "/V", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(output[1]);
    // Wait until the sweep has begun, then until it stands still on the full
    // pipe.
    size_t left = kFiles;
    for (int waited = 0; waited < 1000 && left == static_cast<size_t>(kFiles); ++waited) {
      usleep(10000);
      left = Names(here.path()).size();
    }
    for (size_t before = 0, waited = 0; before != left && waited < 100; ++waited) {
      before = left;
      usleep(100000);
      left = Names(here.path()).size();
    }
    ASSERT_LT(left, static_cast<size_t>(kFiles)) << "the sweep did not start";
    ASSERT_GT(left, 0u) << "the pipe took every line";
    kill(child, SIGTERM);
    int status = 0;
    pid_t ended = 0;
    for (int waited = 0; waited < 500 && ended == 0; ++waited) {
      ended = waitpid(child, &status, WNOHANG);
      if (ended == 0) usleep(10000);
    }
    if (ended == 0) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      close(output[0]);
      FAIL() << "SIGTERM did not end a run waiting on its reader";
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    std::string log;
    char block[65536];
    for (ssize_t got; (got = read(output[0], block, sizeof block)) > 0;) log.append(block, static_cast<size_t>(got));
    close(output[0]);
    std::vector<std::string> gone;
    std::vector<std::string> names = Names(here.path());
    for (int i = 0; i < kFiles; ++i) {
      std::string name = NumberedName(stem.c_str(), i);
      if (std::find(names.begin(), names.end(), name) == names.end()) gone.push_back(name);
    }
    std::string record = "\n" + log + "\n" + (errorsToFile ? Contents(errorsPath) : "");
    int unreported = 0;
    for (const std::string& name : gone) {
      if (record.find("\nfile: " + name + " - deleted.\n") == std::string::npos) ++unreported;
    }
    EXPECT_LE(unreported, errorsToFile ? 0 : 1) << unreported << " of " << gone.size() << " gone unreported"
                                                << (errorsToFile ? ", standard error a file" : "");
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
// death by SIGXFSZ; what the log did not take is on standard error.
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
  int reported = Count(Contents(logs / "run.log") + result.errors, " - deleted.\n");
  EXPECT_GT(deleted, 0);
  EXPECT_LE(deleted - reported, 1) << deleted << " deleted, " << reported << " reported";
}

// Report lines are written in blocks; a block that the log cannot take (the
// file size limit reached in the middle of it, at several places) goes
// whole to standard error, and the run deletes nothing more: every file
// gone is named as deleted in one of the two, each line whole.
TEST_P(Trust, AFailedBlockOfReportLinesGoesToStandardError) {
  const int kFiles = 300;
  for (long limit : {1024L, 4096L, 6000L}) {
    TempDir files;
    for (int i = 0; i < kFiles; ++i) MakeFile(files / NumberedName("old", i), LocalTime(100), "");
    TempDir logs;
    Options options = In(files);
    options.outputFile = logs / "run.log";  // standard error a pipe, which the limit does not bind
    options.fileSizeLimit = limit;
    Result result = Run({"/D:30", "/V"}, options);
    EXPECT_EQ(result.signal, 0) << limit;
    EXPECT_EQ(result.exitCode, 74) << limit;
    const std::string& errors = result.errors;
    EXPECT_NE(errors.find("cannot write to standard output"), std::string::npos) << limit;
    std::string record = Contents(logs / "run.log") + "\n" + errors;
    std::vector<std::string> left = Names(files.path());
    int unrecorded = 0;
    for (int i = 0; i < kFiles; ++i) {
      std::string name = NumberedName("old", i);
      bool gone = std::find(left.begin(), left.end(), name) == left.end();
      bool reported = record.find("\nfile: " + name + " - deleted.\n") != std::string::npos;
      EXPECT_EQ(gone, reported) << name << " at a limit of " << limit;
      if (gone && !reported) ++unrecorded;
    }
    EXPECT_GT(kFiles - static_cast<int>(left.size()), 0) << limit;
    EXPECT_EQ(unrecorded, 0) << limit;
  }
}

// Where standard error is the log itself, a failed block could not go
// there: each line is written by itself, and at most the one whose write
// failed goes unreported.
TEST_P(Trust, ReportLinesAreWrittenOneByOneWhereStandardErrorIsTheLog) {
  const int kFiles = 300;
  for (int i = 0; i < kFiles; ++i) MakeFile(dir / NumberedName("old", i), LocalTime(100), "");
  TempDir logs;
  Options options = In(dir);
  options.outputFile = logs / "run.log";
  options.errorFile = logs / "run.log";
  options.fileSizeLimit = 4096;
  Result result = Run({"/D:30", "/V"}, options);
  EXPECT_EQ(result.exitCode, 74);
  int deleted = kFiles - static_cast<int>(Names(dir.path()).size());
  int reported = Count(Contents(logs / "run.log"), " - deleted.\n");
  EXPECT_GT(deleted, 0);
  EXPECT_LE(deleted - reported, 1) << deleted << " deleted, " << reported << " reported";
}

// The elapsed time of a run across a change to or from summer time is how
// long the run took, not an hour more or less. The clock is stopped at a
// local time before the change until the prompt is shown, then set to one
// after it, so every run crosses the change; the test checks that the two
// times lie on either side of it.
TEST_P(Trust, ElapsedTimeAcrossSummerTimeChanges) {
  const char* library = FakeTimeLibrary();
  if (library == nullptr) GTEST_SKIP() << "libfaketime is not installed";
  struct Crossing {
    const char* before;  // local times of kTimeZone, neither in an hour that occurs twice
    const char* after;
    const char* line;    // the real time between them
  };
  const Crossing crossings[] = {
      {"2026-03-29 01:59:58", "2026-03-29 03:00:03", "Time elapsed: 5.00 seconds"},
      {"2026-10-25 01:59:58", "2026-10-25 03:00:03", "Time elapsed: 7205.00 seconds"},
  };
  for (const Crossing& crossing : crossings) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool summerTime[2] = {};
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(std::sscanf(i == 0 ? crossing.before : crossing.after, "%d-%d-%d %d:%d:%d", &year, &month, &day,
                            &hour, &minute, &second), 6);
      time_t when = LocalDate(year, month, day, hour, minute) + second;
      struct tm local {};
      localtime_r(&when, &local);
      summerTime[i] = local.tm_isdst > 0;
    }
    ASSERT_NE(summerTime[0], summerTime[1]) << crossing.before << " and " << crossing.after << " do not cross";

    TempDir here, clock;
    MakeFile(here / "old", LocalTime(400), "");
    const std::string clockFile = clock / "now";
    auto setClock = [&](const char* when) {
      std::ofstream file(clockFile, std::ios::trunc);
      file << when << "\n";
    };
    setClock(crossing.before);
    Options options = In(here);
    options.environment = {std::string("LD_PRELOAD=") + library, "FAKETIME_TIMESTAMP_FILE=" + clockFile,
                           "FAKETIME_NO_CACHE=1", "ASAN_OPTIONS=verify_asan_link_order=0"};
    Step answer{"(Y/n)? ", "n"};
    answer.before = [&] { setClock(crossing.after); };
    TerminalResult result = RunOnTerminal(GetParam().preloadable, {"/D:30", "/P"}, options, {answer});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(Plain(result.output).find(crossing.line), std::string::npos) << crossing.before << "\n"
                                                                             << Plain(result.output);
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
// and a locked file still stays. The holder raises its own limit of open
// files for them; a hard limit below that skips the test.
TEST_P(Trust, ManyLocksElsewhereKeepTheCheckCheap) {
  if (!MachineCan("strace --seccomp-bpf -f -qq -e trace=none true")) GTEST_SKIP() << "strace is not installed";
  const size_t kHeld = 1101;
  if (!LockHolderCanHold(kHeld)) {
    GTEST_SKIP() << "the holder needs " << kHeld << " open files and more than the hard limit allows (ulimit -Hn)";
  }
  TempDir elsewhere;
  std::vector<std::string> held;
  for (size_t i = 0; i + 1 < kHeld; ++i) {
    held.push_back(elsewhere / NumberedName("held", static_cast<int>(i)));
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
