// The fixture of the host layer's tests on real files: each test works in a
// fresh directory that is the current one, as a run's, with the host layer
// started once for the whole program.
#pragma once

#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/host/host.h"
#include "platform/platform.h"
#include "tests/support/e2e_support.h"
#include "tests/support/texts.h"

namespace e2e {

// Each test works in a fresh directory that is the current one, as a run's.
class HostTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    e2e::UseTestTimeZone();
    static char program[] = "host_tests";
    static char* argv[] = {program, nullptr};
    HostStart(1, argv);
  }
  void SetUp() override {
    getcwd(previous, sizeof previous);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
  }
  void TearDown() override {
    for (pid_t holder : holders) {
      kill(holder, SIGKILL);
      waitpid(holder, nullptr, 0);
    }
    if (!holders.empty()) WaitOutLockList();
    ASSERT_EQ(chdir(previous), 0);
  }

  // Another process takes an exclusive lock on name and keeps it.
  void LockElsewhere(const std::string& name, bool posix) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
      int fd = open(name.c_str(), O_RDWR);
      if (posix) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        fcntl(fd, F_SETLK, &lock);
      } else {
        flock(fd, LOCK_EX);
      }
      ssize_t ignored = write(ready[1], "k", 1);
      (void)ignored;
      pause();
      _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    close(ready[1]);
    holders.push_back(child);
    WaitOutLockList();
  }

  // The host reads the kernel's lock list again once its copy is 10 ms old.
  static void WaitOutLockList() { usleep(20000); }

  e2e::TempDir dir;
  char previous[4096];
  std::vector<pid_t> holders;
};

inline int Open(const char* name) {
  FileHandle handle = -1;
  int status = OpenExisting(name, handle);
  if (status == 0) CloseFile(handle);
  return status;
}

}  // namespace e2e
