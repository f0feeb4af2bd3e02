// The fixture of the host layer's tests on real files: each test works in a
// fresh directory that is the current one, as a run's, with the host layer
// started once for the whole program.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <cstddef>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/personas/persona.h"
#include "platform/systems/linux/freshness.h"
#include "platform/systems/linux/local_time.h"
#include "platform/systems/linux/locks.h"
#include "platform/systems/linux/process.h"
#include "platform/systems/linux/set_aside.h"
#include "platform/systems/linux/watch.h"
#include "platform/platform.h"
#include "tests/support/e2e_support.h"
#include "tests/support/texts.h"

namespace e2e {

// Sleeps twice as long as the host trusts a look (kTrustNs), so that what it
// looked at before is looked at again.
inline void OutlastTrust() { usleep(static_cast<useconds_t>(2 * kTrustNs / 1000)); }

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
    // Each test sweeps its own directory: a watch of the last one's says
    // nothing of it, nor does a search the last one left open (the DOS
    // rule holds a search until it runs out, and how many entries it has
    // yet to deliver decides whether a watch or the lock list pays off). A
    // search of another drive lets go of it and finds nothing.
    WatchStop();
    SearchRecord none;
    SearchFirst("D:\\*.*", 0x37, none);
  }
  void TearDown() override {
    bool held = !holders.empty();
    holders.clear();
    if (held) WaitOutLockList();
    ASSERT_EQ(chdir(previous), 0);
  }

  // Another process takes an exclusive lock on name and keeps it.
  void LockElsewhere(const std::string& name, bool posix) {
    holders.push_back(std::make_unique<LockHolder>(std::vector<std::string>{name},
                                                   posix ? LockHolder::Kind::Posix : LockHolder::Kind::Flock));
    ASSERT_TRUE(holders.back()->holding()) << name;
    WaitOutLockList();
  }

  // The host reads the kernel's lock list again once its copy is no longer
  // trusted.
  static void WaitOutLockList() { OutlastTrust(); }

  e2e::TempDir dir;
  char previous[4096];
  std::vector<std::unique_ptr<LockHolder>> holders;
};

// From now on, in this process, the system call `call` fails with `error`
// (a seccomp filter; with argument >= 0 only where that argument is value:
// a flag refused, one command of fcntl, one descriptor). False where no
// filter can be set. Only for a child process of a test.
inline bool FailCall(long call, int error, int argument, unsigned value) {
  auto nr = static_cast<unsigned>(call);
  auto fails = SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA);
  auto at = static_cast<unsigned>(offsetof(struct seccomp_data, args) + 8 * (argument < 0 ? 0 : argument));
  struct sock_filter any[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, nr, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, fails),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_filter flagged[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, nr, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, at),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, fails),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog program = {4, any};
  if (argument >= 0) program = {6, flagged};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The exit code of a child that could not set its filter.
inline constexpr int kNoFilter = 99;

// Runs body in a child process; its exit code is body's result (128 and
// the signal for one killed by a signal).
template <typename Body>
int InChild(Body body) {
  pid_t child = fork();
  if (child == 0) _exit(body());
  int status = -1;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs body in a child process in which the call fails as FailCall sets;
// kNoFilter where no filter can be set.
template <typename Body>
int InChildWhereCallFails(long call, int error, int argument, unsigned value, Body body) {
  return InChild([&] { return FailCall(call, error, argument, value) ? body() : kNoFilter; });
}

inline int Open(const char* name) {
  FileHandle handle = -1;
  int status = OpenExisting(name, handle);
  if (status == 0) CloseFile(handle);
  return status;
}

}  // namespace e2e
