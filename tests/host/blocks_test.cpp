// The block of report lines against the coarse clock, stepped by the kernel
// room's test hook: the lines of deletions stay gathered (nothing reaches
// the reader of standard output) until the block is 10 ms old, less the
// clock's resolution, on that clock; the first safe point after that (a
// search step, a deletion, a line end) writes it; and it is written before
// a key is read and at the end whatever its age.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "platform/exit_codes.h"
#include "platform/shared/break_gate.h"
#include "platform/systems/linux/kernel.h"
#include "platform/systems/linux/output.h"
#include "platform/systems/linux/screen.h"
#include "tests/host/host_test.h"

namespace e2e {
namespace {

// What has reached the reader of a pipe (non-blocking) since it was last
// asked.
std::string Arrived(int reader) {
  std::string arrived;
  char bytes[4096];
  for (;;) {
    long got = read(reader, bytes, sizeof bytes);
    if (got <= 0) break;
    arrived.append(bytes, static_cast<std::size_t>(got));
  }
  return arrived;
}

// A deletion and its report line, as the sweep makes them; false where
// the file was not deleted.
bool Deleted(const char* name) {
  if (RemoveFile(name) != 0) return false;
  for (const char* c = name; *c != '\0'; ++c) ConsoleWrite(*c);
  ConsoleNewLine();
  return true;
}

// When the block is due after its first line on the coarse clock: 10 ms,
// less the resolution by which a reading may lag.
long long DueNanoseconds() {
  struct timespec resolution {};
  clock_getres(CLOCK_MONOTONIC_COARSE, &resolution);
  return 10LL * 1000 * 1000 - resolution.tv_nsec;
}

// One case: the first safe point once the block's time is up.
enum class Point { kSearchStep, kDeletion, kLineEnd };

class Blocks : public HostTest {};

TEST_F(Blocks, WrittenAtTheFirstSafePointPastTheLimitBeforeAKeyAndAtTheEnd) {
  struct timespec resolution {};
  if (clock_getres(CLOCK_MONOTONIC_COARSE, &resolution) != 0 || resolution.tv_sec != 0 ||
      resolution.tv_nsec >= 5 * 1000 * 1000) {
    GTEST_SKIP() << "the coarse clock is too coarse for blocks: each line is written as it ends";
  }
  struct Case {
    Point first;          // the first safe point past the limit
    const char* what;
    char files;           // the case's files are this letter and 1, 2, 3
    const char* written;  // what that point writes: the lines gathered before it
  } cases[] = {
      {Point::kSearchStep, "a search step", 's', "s1\ns2\n"},
      {Point::kDeletion, "a deletion, whose own line starts a new block", 'd', "d1\nd2\n"},
      {Point::kLineEnd, "the end of the line that joins the block", 'l', "l1\nl2\nl3\n"},
  };
  const char* names[] = {"s1", "s2", "d1", "d2", "d3", "l1", "l2", "l3", "k1", "e1"};
  for (const char* name : names) MakeFile(name, LocalTime(100));
  std::string verdictPath = dir / "verdict";
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  ASSERT_EQ(fcntl(output[0], F_SETFL, O_NONBLOCK), 0);
  std::fflush(stdout);
  std::fflush(stderr);
  int code = InChild([&] {
    std::FILE* verdict = std::fopen(verdictPath.c_str(), "w");
    auto fail = [&](const std::string& why) {
      std::fprintf(verdict, "%s\n", why.c_str());
      std::fclose(verdict);
      return 1;
    };
    // Standard output the pipe, standard error a file of its own (so that
    // it can take a failed block, and blocks are gathered), the keys
    // another pipe.
    int errors = open("errors", O_CREAT | O_TRUNC | O_WRONLY, 0600);
    int keys[2];
    if (errors < 0 || pipe(keys) != 0) return fail("no standard error or keys");
    dup2(output[1], STDOUT_FILENO);
    dup2(errors, STDERR_FILENO);
    dup2(keys[0], STDIN_FILENO);
    ScreenStart(false);
    const long long due = DueNanoseconds();
    long long start = 1000LL * 1000 * 1000;
    for (const Case& c : cases) {
      start += 1000LL * 1000 * 1000;
      const std::string first = std::string(1, c.files) + "1", second = std::string(1, c.files) + "2",
                        third = std::string(1, c.files) + "3";
      HoldCoarseClock(start);
      if (!Deleted(first.c_str())) return fail(first + " not deleted");
      HoldCoarseClock(start + due - 1);
      BreakAtSearchStep();
      if (!Deleted(second.c_str())) return fail(second + " not deleted");
      BreakAtSearchStep();
      std::string early = Arrived(output[0]);
      if (!early.empty()) return fail(std::string(c.what) + ": written before the limit: " + early);
      switch (c.first) {
        case Point::kSearchStep:
          HoldCoarseClock(start + due);
          BreakAtSearchStep();
          break;
        case Point::kDeletion:
          HoldCoarseClock(start + due);
          if (!Deleted(third.c_str())) return fail(third + " not deleted");
          break;
        case Point::kLineEnd:
          if (RemoveFile(third.c_str()) != 0) return fail(third + " not deleted");
          HoldCoarseClock(start + due);
          ConsoleWrite(third[0]);
          ConsoleWrite(third[1]);
          ConsoleNewLine();
          break;
      }
      std::string written = Arrived(output[0]);
      if (written != c.written) return fail(std::string(c.what) + " wrote \"" + written + "\"");
      FlushScreen();
      Arrived(output[0]);
    }
    // A young block before a key read: the answer comes only once the line
    // has reached the reader, or after a deadline of 10 s.
    start += 1000LL * 1000 * 1000;
    HoldCoarseClock(start);
    if (!Deleted("k1")) return fail("k1 not deleted");
    if (!Arrived(output[0]).empty()) return fail("k1 written before the key read");
    std::atomic<bool> seen{false};
    std::thread answerer([&] {
      std::string got;
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (got.empty() && std::chrono::steady_clock::now() < deadline) {
        got = Arrived(output[0]);
        if (got.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      seen = got == "k1\n";
      if (write(keys[1], "y", 1) != 1) seen = false;
    });
    char key = WaitKey();
    answerer.join();
    if (!seen || key != 'y') return fail("the block was not written before the key read");
    // A young block at the end: the parent finds it on the pipe.
    if (!Deleted("e1")) return fail("e1 not deleted");
    if (!Arrived(output[0]).empty()) return fail("e1 written before the end");
    std::fclose(verdict);
    FreeCoarseClock();
    ExitProgram(kExitDone);
    return 2;
  });
  close(output[1]);
  EXPECT_EQ(code, 0) << Contents(verdictPath);
  EXPECT_EQ(Arrived(output[0]), "e1\n");
  close(output[0]);
}

}  // namespace
}  // namespace e2e
