// The run's ring: the reads of the kernel's lock list warmed up in it
// while the files are asked, and the watch parked in it so that the exit
// does not wait for its teardown. Wherever one of its calls fails, the run
// takes its way without the ring: a locked file is still found and kept,
// and every other old file goes.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "platform/systems/linux/kernel.h"
#include "tests/host/host_test.h"

namespace e2e {
namespace {

// The descriptor of this process's ring, or -1.
int RingDescriptor() {
  for (int fd = 3; fd < 1024; ++fd) {
    char link[64], target[64] = {};
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t got = readlink(link, target, sizeof target - 1);
    if (got > 0 && std::strcmp(target, "anon_inode:[io_uring]") == 0) return fd;
  }
  return -1;
}

// Whether the ring holds an inotify instance among its files.
bool RingHoldsAWatch(int ring) {
  std::ifstream info("/proc/self/fdinfo/" + std::to_string(ring));
  std::stringstream text;
  text << info.rdbuf();
  return text.str().find("anon_inode:inotify") != std::string::npos;
}

// Whether the kernel's list can serve this directory at all: the initial
// pid namespace with its /proc, and a file system it names files of by
// inode (ext2/3/4, xfs, btrfs, tmpfs).
bool ListServesHere() {
  char link[64] = {};
  if (readlink("/proc/self/ns/pid", link, sizeof link - 1) <= 0 || std::strcmp(link, "pid:[4026531836]") != 0) {
    return false;
  }
  struct statfs status {};
  if (statfs(".", &status) != 0) return false;
  for (unsigned long kind : {0xEF53UL, 0x58465342UL, 0x9123683EUL, 0x01021994UL}) {
    if (static_cast<unsigned long>(status.f_type) == kind) return true;
  }
  return false;
}

int Delete(const std::string& name) {
  if (Open(name.c_str()) != 0) return -1;
  return RemoveFile(name.c_str());
}

// Each case fails one call of the ring (or none). In a child, whose lock
// way and ring are its own: a locked file is kept while the first read may
// be under way and again once the list decides (or, where the list is
// never had, by asking), and the free old files go.
TEST_F(HostTest, ALockedFileIsKeptWhicheverCallOfTheRingFails) {
  struct Case {
    const char* what;
    KernelCall call;
    unsigned nth;
    int error;
  } cases[] = {
      {"no call fails", KernelCall::kRingSetup, 0, 0},
      {"no ring on this kernel", KernelCall::kRingSetup, 1, ENOSYS},
      {"the ring refused (seccomp, io_uring_disabled)", KernelCall::kRingSetup, 1, EPERM},
      {"no memory for the ring", KernelCall::kRingSetup, 1, ENOMEM},
      {"the rings cannot be mapped", KernelCall::kRingMap, 1, ENOMEM},
      {"the entries cannot be mapped", KernelCall::kRingMap, 2, ENOMEM},
      {"the read is not taken", KernelCall::kRingEnter, 1, EBUSY},
      {"the watch cannot be parked", KernelCall::kRingRegister, 1, EMFILE},
  };
  for (const Case& c : cases) {
    for (const char* name : {"locked", "locked2"}) MakeFile(dir / name, LocalTime(100));
    for (int i = 0; i < 40; ++i) MakeFile(dir / NumberedName("old", i), LocalTime(100));
    LockElsewhere("locked", false);
    LockElsewhere("locked2", true);
    int result = InChild([&c] {
      ClearKernelFaults();
      ForgetLockWay();
      WatchStop();
      if (c.nth != 0) FailKernelCall(c.call, c.nth, c.error);
      // The first deletion starts the first read (the host tests know no
      // count of entries to come): the locked file comes right after it.
      if (Delete(NumberedName("old", 0)) != 0) return 1;
      if (Delete("locked") != kErrorSharingViolation) return 2;
      // Until the list decides (the first read ended, the second made) or
      // a deadline: the free files go meanwhile.
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      int next = 1;
      while (!LockListInUse() && std::chrono::steady_clock::now() < deadline && next < 39) {
        if (Delete(NumberedName("old", next++)) != 0) return 3;
        usleep(2000);
      }
      if (Delete("locked2") != kErrorSharingViolation) return 4;
      while (next < 40) {
        if (Delete(NumberedName("old", next++)) != 0) return 5;
      }
      return 0;
    });
    EXPECT_EQ(result, 0) << c.what << " (1, 3, 5: a free file not deleted; 2, 4: a locked one not kept)";
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"locked", "locked2"})) << c.what;
    holders.clear();
    unlink("locked");
    unlink("locked2");
  }
}

// Where the ring can be had the first read of the list is not waited for,
// and once it has ended the next question reads the list and decides: by
// the list, or by asking every file where the list was then longer than
// one read (another test of a parallel run churns a hundred locks, so
// which of the two cannot be told here; the e2e suite checks that the
// list serves once read).
TEST_F(HostTest, TheListDecidesOnceTheFirstReadHasEnded) {
  if (!ListServesHere()) GTEST_SKIP() << "the list does not serve this directory or namespace";
  // Files enough for the deadline: on a loaded machine the kernel's first
  // read can take a good part of a second.
  constexpr int kFiles = 1000;
  for (int i = 0; i < kFiles; ++i) MakeFile(dir / NumberedName("old", i), LocalTime(100));
  int result = InChild([] {
    ForgetLockWay();
    WatchStop();
    if (Delete(NumberedName("old", 0)) != 0) return 1;
    if (RingDescriptor() < 0) return 77;
    if (!LockListAwaited()) return 2;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int next = 1; LockListAwaited(); ++next) {
      if (next >= kFiles || std::chrono::steady_clock::now() > deadline) return 3;
      if (Delete(NumberedName("old", next)) != 0) return 4;
      usleep(5000);
    }
    return 0;
  });
  if (result == 77) GTEST_SKIP() << "no io_uring here";
  EXPECT_EQ(result, 0) << "2: the first read not started; 3: its end never noticed; 4: a free file not deleted";
}

// Once the list decides, each read of it after the first is warmed up in
// the ring before the list goes stale, so that no read waits in the sweep
// for the kernel. A stale list clears no file while its warm-up is under
// way (here held as if the kernel were slow): the file is asked; and the
// list read after a warm-up is as fresh as any. So a lock taken after one
// read is never missed. Where the list gives way to asking (another test
// of a parallel run churns a hundred locks) there is nothing to warm up,
// and the case says so.
TEST_F(HostTest, AListInUseIsWarmedUpAndSeesALaterLock) {
  if (!ListServesHere()) GTEST_SKIP() << "the list does not serve this directory or namespace";
  constexpr int kFiles = 2000;
  for (int i = 0; i < kFiles; ++i) MakeFile(dir / NumberedName("old", i), LocalTime(100));
  for (const char* name : {"late", "later"}) MakeFile(dir / name, LocalTime(100));
  int result = InChild([] {
    ForgetLockWay();
    WatchStop();
    if (Delete(NumberedName("old", 0)) != 0) return 1;
    if (RingDescriptor() < 0) return 77;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int next = 1;
    auto deleteOne = [&next] { return Delete(NumberedName("old", next++)) == 0; };
    while (LockListAwaited()) {
      if (next >= kFiles || std::chrono::steady_clock::now() > deadline) return 2;
      if (!deleteOne()) return 3;
      usleep(2000);
    }
    if (!LockListInUse()) return 78;
    // A lock taken after the list's read; the warm-up held past the list's
    // trust (10 ms from its read): that file is asked.
    LockHolder late({"late"}, LockHolder::Kind::Flock);
    if (!late.holding()) return 4;
    HoldLockListWarmUps(true);
    auto stale = std::chrono::steady_clock::now() + std::chrono::milliseconds(15);
    while (!LockListWarmingUp() || std::chrono::steady_clock::now() < stale) {
      if (next >= kFiles - 100 || std::chrono::steady_clock::now() > deadline) return 5;
      if (!deleteOne()) return 3;
      usleep(1000);
    }
    int lateFound = Delete("late");
    HoldLockListWarmUps(false);
    if (lateFound != kErrorSharingViolation) return 6;
    // Another lock, then deletions a millisecond apart for some 40 ms and
    // until a warm-up is seen (on a loaded machine a slow read of the list
    // holds the next warm-up back for 8 times as long): the list goes
    // stale more than once, each time warmed up and read again.
    LockHolder later({"later"}, LockHolder::Kind::Posix);
    if (!later.holding()) return 4;
    bool warmed = false;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(40);
    while ((!warmed || std::chrono::steady_clock::now() < until) && next < kFiles - 1 &&
           std::chrono::steady_clock::now() < deadline) {
      if (!deleteOne()) return 3;
      warmed = warmed || LockListWarmingUp();
      usleep(1000);
    }
    if (!LockListInUse()) return 78;
    if (Delete("later") != kErrorSharingViolation) return 7;
    if (!warmed) return 8;
    while (next < kFiles) {
      if (!deleteOne()) return 3;
    }
    return 0;
  });
  if (result == 77) GTEST_SKIP() << "no io_uring here";
  if (result == 78) GTEST_SKIP() << "the list gave way to asking the files (more locks than one read holds)";
  EXPECT_EQ(result, 0) << "2: the first read's end never noticed; 3: a free file not deleted; 4: no lock "
                          "taken; 5: no warm-up started; 6: a stale list cleared a locked file; 7: a lock "
                          "taken after a read missed; 8: no warm-up seen";
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"late", "later"}));
}

// The watch is parked in the ring, and WatchStop takes it out: an old watch
// does not live on after it (the host's tests change directory between
// sweeps), and the next watch is parked again.
TEST_F(HostTest, AParkedWatchGoesWithWatchStop) {
  for (const char* name : {"old1", "old2"}) MakeFile(dir / name, LocalTime(100));
  int result = InChild([] {
    WatchStop();
    if (Delete("old1") != 0) return 1;
    int ring = RingDescriptor();
    if (ring < 0) return 77;
    if (!RingHoldsAWatch(ring)) return 2;
    WatchStop();
    if (RingHoldsAWatch(ring)) return 3;
    if (Delete("old2") != 0) return 4;
    if (!RingHoldsAWatch(ring)) return 5;
    return 0;
  });
  if (result == 77) GTEST_SKIP() << "no io_uring here";
  EXPECT_EQ(result, 0) << "2, 5: the watch not parked; 3: still parked after WatchStop";
}

}  // namespace
}  // namespace e2e
