// The kernel's list of locks, when other processes keep changing it: a file
// locked throughout a run is never deleted, however the list moves.
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <string>
#include <vector>

#include "tests/e2e/program_test.h"

namespace e2e {
namespace {

class LockList : public e2e::ProgramTest {};
AGECUT_PROGRAM_SUITE(LockList);

// A process on one processor (so that all its locks share one of the
// kernel's per-processor lists) that locks `held` first, then `steady`
// (listed before it), then locks and lets go of `churning` over and over.
// The list then grows past what one read hands out and shrinks back
// below it, and the lock on `held` moves across that border all the time.
class Churner {
 public:
  Churner(const std::string& held, const std::vector<std::string>& steady, const std::vector<std::string>& churning) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      cpu_set_t one;
      CPU_ZERO(&one);
      cpu_set_t allowed;
      if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
          if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &one);
            break;
          }
        }
        sched_setaffinity(0, sizeof one, &one);
      }
      char taken = Lock(held) >= 0 ? 'k' : 'n';
      for (const std::string& path : steady) {
        if (Lock(path) < 0) taken = 'n';
      }
      std::vector<int> open;
      bool told = false;
      for (;;) {
        for (const std::string& path : churning) open.push_back(Lock(path));
        if (!told) {
          ssize_t ignored = write(ready[1], &taken, 1);
          (void)ignored;
          told = true;
        }
        for (int fd : open) {
          if (fd >= 0) close(fd);
        }
        open.clear();
      }
    }
    close(ready[1]);
    char taken = 0;
    struct pollfd answer = {ready[0], POLLIN, 0};
    holding_ = pid_ > 0 && poll(&answer, 1, kWaitSeconds * 1000) == 1 && read(ready[0], &taken, 1) == 1 &&
               taken == 'k';
    close(ready[0]);
  }
  ~Churner() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Churner(const Churner&) = delete;
  Churner& operator=(const Churner&) = delete;
  bool holding() const { return holding_; }

 private:
  static int Lock(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && flock(fd, LOCK_EX) != 0) {
      close(fd);
      fd = -1;
    }
    return fd;
  }
  pid_t pid_ = -1;
  bool holding_ = false;
};

// One read of the list holds some 60 to 90 lines; the churning locks take
// it from 31 to 131 lines and back.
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
    Churner churner(dir / "locked", steady, churning);
    ASSERT_TRUE(churner.holding()) << "the locks could not be taken";
    Result result = Run({"/D:30", "/V"});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    ASSERT_EQ(Names(dir.path()), std::vector<std::string>{"locked"}) << "run " << run << "\n" << result.output;
    EXPECT_EQ(result.output.find("file: locked - deleted."), std::string::npos) << result.output;
  }
}

}  // namespace
}  // namespace e2e
