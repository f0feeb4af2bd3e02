// The fixture of the host layer's tests on real files: each test works in a
// fresh directory that is the current one, as a run's, with the host layer
// started once for the whole program.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/systems/posix/host.h"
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

inline int Open(const char* name) {
  FileHandle handle = -1;
  int status = OpenExisting(name, handle);
  if (status == 0) CloseFile(handle);
  return status;
}

}  // namespace e2e
