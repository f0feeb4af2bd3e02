// The kernel's list of locks, when other processes keep changing it: a file
// locked throughout a run is never deleted, however the list moves; and
// when the kernel is slow to hand the list out, it is not read again at
// every deletion.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/e2e/program_test.h"

namespace e2e {
namespace {


class LockList : public e2e::ProgramTest {};
AGECUT_PROGRAM_SUITE(LockList);

// One read of the list holds some 60 to 90 lines. A holder locks `locked`
// first and 30 steady files after it (listed before it), then churns 100
// more (listed before all): the list goes from 31 to 131 lines and back,
// and the lock on `locked` moves across the end of the first read all the
// time.
TEST_P(LockList, ALockHeldWhileTheListMovesIsSeen) {
  TempDir elsewhere;
  std::vector<std::string> steady, churning;
  for (int i = 0; i < 30; ++i) {
    steady.push_back(elsewhere / NumberedName("steady", i));
    MakeFile(steady.back(), LocalTime(0), "");
  }
  for (int i = 0; i < 100; ++i) {
    churning.push_back(elsewhere / NumberedName("churning", i));
    MakeFile(churning.back(), LocalTime(0), "");
  }
  for (int run = 0; run < 10; ++run) {
    MakeFile(dir / "locked", LocalTime(100));
    MakeFile(dir / "free", LocalTime(100));
    std::vector<std::string> held = {dir / "locked"};
    held.insert(held.end(), steady.begin(), steady.end());
    LockHolder holder(held, LockHolder::Kind::Flock, churning);
    ASSERT_TRUE(holder.holding()) << "the locks could not be taken";
    Result result = Run({"/D:30", "/V"});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    ASSERT_EQ(Names(dir.path()), std::vector<std::string>{"locked"}) << "run " << run << "\n" << result.output;
    EXPECT_EQ(result.output.find("file: locked - deleted."), std::string::npos) << result.output;
  }
}

// On a loaded machine the kernel can keep a reader of its list waiting
// longer than the list is trusted (10 ms). Here every read of the run is
// made to take 20 ms (strace delays it): a run that read the list again
// whenever its copy was no longer fresh read it once per deletion. The
// files deleted meanwhile are asked instead, and the locked one still
// stays, reported as in use.
TEST_P(LockList, ASlowListIsNotReadAgainAtEveryDeletion) {
  if (!MachineCan("strace --seccomp-bpf -f -qq -e trace=none -e inject=read:delay_exit=1 true")) {
    GTEST_SKIP() << "strace is not installed, or cannot delay a call";
  }
  MakeFile(dir / "locked", LocalTime(100));
  LockHolder holder({dir / "locked"}, LockHolder::Kind::Flock);
  ASSERT_TRUE(holder.holding());
  const int kFiles = 300;
  for (int i = 0; i < kFiles; ++i) MakeFile(dir / NumberedName("old", i), LocalTime(100), "");
  TempDir traces;
  Options options = In(dir);
  options.wrapper = {"strace", "--seccomp-bpf", "-f",      "-qq", "-e", "trace=openat,read", "-e",
                     "inject=read:delay_exit=20000", "-o", traces / "calls"};
  options.environment = {"ASAN_OPTIONS=detect_leaks=0"};  // the leak checker cannot run under a tracer
  Result result = Run({"/D:30"}, options);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"locked"});
  EXPECT_NE(result.output.find("file: locked - could not be deleted (in use)."), std::string::npos) << result.output;
  EXPECT_LE(Count(Contents(traces / "calls"), "/proc/locks"), 10);
}


// The run's first read of the list waits for the kernel (some 20 ms). Where
// the ring can be had, it is started there and not waited for: the files
// are asked meanwhile (the question that starts it asks its own file), and
// the list read after it decides for the files that follow. Locked files
// among the first ones delivered, while the read may be under way, and at
// the end, after it, are kept and reported in use either way.
TEST_P(LockList, TheFirstReadIsNotWaitedFor) {
  if (!MachineCan("strace --seccomp-bpf -f -qq -e trace=none true")) GTEST_SKIP() << "strace is not installed";
  const int kFiles = 3000;
  std::vector<std::string> locked;
  // Created first and last: delivered first and last, in inode order.
  for (int i = 0; i < 60; ++i) {
    std::string name = i % 6 == 5 ? NumberedName("early-locked", i) : NumberedName("early", i);
    MakeFile(dir / name, LocalTime(100), "");
    if (i % 6 == 5) locked.push_back(name);
  }
  for (int i = 0; i < kFiles; ++i) MakeFile(dir / NumberedName("old", i), LocalTime(100), "");
  MakeFile(dir / "late-locked", LocalTime(100), "");
  locked.push_back("late-locked");
  std::sort(locked.begin(), locked.end());
  std::vector<std::string> paths;
  for (const std::string& name : locked) paths.push_back(dir / name);
  LockHolder holder(paths, LockHolder::Kind::Flock);
  ASSERT_TRUE(holder.holding());
  TempDir traces;
  Options options = In(dir);
  options.wrapper = {"strace", "--seccomp-bpf", "-qq", "-e",
                     "trace=openat,read,unlinkat,renameat2,io_uring_setup,io_uring_enter", "-o", traces / "calls"};
  options.environment = {"ASAN_OPTIONS=detect_leaks=0"};  // the leak checker cannot run under a tracer
  Result result = Run({"/D:30", "/V"}, options);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(Names(dir.path()), locked);
  for (const std::string& name : locked) {
    EXPECT_NE(result.output.find("file: " + name + " - could not be deleted (in use)."), std::string::npos) << name;
  }
  std::string calls = Contents(traces / "calls");
  if (Count(calls, "/proc/locks") == 0) GTEST_SKIP() << "the list does not serve this directory or namespace";
  size_t setup = calls.find("io_uring_setup(");
  if (setup != std::string::npos && calls.find(") = -1", setup) < calls.find('\n', setup)) {
    GTEST_SKIP() << "no io_uring here";
  }
  size_t first = calls.find("/proc/locks");
  size_t started = calls.find("io_uring_enter(");
  ASSERT_NE(started, std::string::npos) << calls.substr(0, 4000);
  size_t second = calls.find("/proc/locks", started);
  ASSERT_NE(second, std::string::npos) << "the list never read after the first read";
  EXPECT_LT(first, started);
  // The file of the question that started the read is asked before the list
  // is read again; once it is read, the list clears files that are then no
  // longer asked. (How many files go by before the kernel's first read
  // ends depends on the machine's load, so that is not counted.)
  EXPECT_GE(Count(calls.substr(started, second - started), "openat("), 2);  // the second read's own open too
  // That read decides: a list longer than one read (another test of a
  // parallel run churns a hundred locks) rightly leaves every file asked.
  size_t read = calls.find("read(", second);
  ASSERT_NE(read, std::string::npos) << "the list opened, not read";
  std::string readLine = calls.substr(read, calls.find('\n', read) - read);
  long got = std::atol(readLine.substr(readLine.rfind(" = ") + 3).c_str());
  if (got > sysconf(_SC_PAGESIZE) - 256) GTEST_SKIP() << "the list was longer than one read: " << readLine;
  std::string after = calls.substr(second);
  int deletedAfter = Count(after, "unlinkat(AT_FDCWD, \"old") + Count(after, "renameat2(AT_FDCWD, \"old");
  EXPECT_GT(deletedAfter, 0) << "no file deleted after the list was read";
  EXPECT_LT(Count(after, "openat(AT_FDCWD, \"old"), deletedAfter) << "every file asked after the list was read";
}

// A small sweep pays neither start-up cost: the first read of the list
// waits for the kernel (tens of milliseconds) and a watch's teardown holds
// up the exit, each more than asking the files or setting their deletions
// aside. Every lock kind still keeps its file.
TEST_P(LockList, ASmallSweepNeitherReadsTheListNorWatches) {
  if (!MachineCan("strace --seccomp-bpf -f -qq -e trace=none true")) GTEST_SKIP() << "strace is not installed";
  MakeFile(dir / "flocked", LocalTime(100));
  MakeFile(dir / "posix-locked", LocalTime(100));
  LockHolder flocker({dir / "flocked"}, LockHolder::Kind::Flock);
  LockHolder poser({dir / "posix-locked"}, LockHolder::Kind::Posix);
  ASSERT_TRUE(flocker.holding());
  ASSERT_TRUE(poser.holding());
  for (int i = 0; i < 20; ++i) MakeFile(dir / NumberedName("old", i), LocalTime(100), "");
  TempDir traces;
  Options options = In(dir);
  options.wrapper = {"strace", "--seccomp-bpf", "-f", "-qq", "-e", "trace=openat,inotify_init1", "-o",
                     traces / "calls"};
  options.environment = {"ASAN_OPTIONS=detect_leaks=0"};  // the leak checker cannot run under a tracer
  Result result = Run({"/D:30"}, options);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"flocked", "posix-locked"}));
  std::string calls = Contents(traces / "calls");
  EXPECT_EQ(Count(calls, "/proc/locks"), 0) << calls;
  EXPECT_EQ(Count(calls, "inotify_init1"), 0) << calls;
}

}  // namespace
}  // namespace e2e
