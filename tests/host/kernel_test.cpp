// Calls of the kernel failed from inside, through the kernel room's test
// hook: what a deletion and an open give for each failure, that a call
// which never waits is taken again when a signal interrupts it, and that
// the Nth call of a kind is the one that fails. The strace fault suite
// makes the same failures from outside.
#include <cerrno>
#include <string>

#include "platform/systems/linux/kernel.h"
#include "tests/host/host_test.h"

namespace e2e {
namespace {

class KernelFaultTest : public HostTest {
 protected:
  void TearDown() override {
    ClearKernelFaults();
    HostTest::TearDown();
  }
};

// Each case fails the calls it names, then opens the file and deletes it
// after a console line (so that the deletion looks again).
TEST_F(KernelFaultTest, AFailedCallGivesItsNamedErrorAndKeepsTheFile) {
  struct Fault {
    KernelCall call;
    unsigned nth;
    int error;
  };
  struct Case {
    const char* what;
    Fault faults[kKernelAttempts];
    int faultCount;
    int opened;   // what OpenExisting gives
    int removed;  // what RemoveFile gives, where it is reached
    bool kept;
  } cases[] = {
      {"the unlink fails with EIO", {{KernelCall::kUnlink, 1, EIO}}, 1, 0, kErrorReadFault, true},
      {"the unlink finds the file busy", {{KernelCall::kUnlink, 1, EBUSY}}, 1, 0, kErrorSharingViolation, true},
      {"the unlink meets a read-only file system", {{KernelCall::kUnlink, 1, EROFS}}, 1, 0, kErrorWriteProtected,
       true},
      {"the unlink is refused", {{KernelCall::kUnlink, 1, EPERM}}, 1, 0, kErrorAccessDenied, true},
      {"the unlink is interrupted once, and taken again", {{KernelCall::kUnlink, 1, EINTR}}, 1, 0, 0, false},
      {"the unlink is interrupted at every attempt",
       {{KernelCall::kUnlink, 1, EINTR}, {KernelCall::kUnlink, 2, EINTR}, {KernelCall::kUnlink, 3, EINTR},
        {KernelCall::kUnlink, 4, EINTR}, {KernelCall::kUnlink, 5, EINTR}, {KernelCall::kUnlink, 6, EINTR},
        {KernelCall::kUnlink, 7, EINTR}, {KernelCall::kUnlink, 8, EINTR}},
       kKernelAttempts, 0, kErrorGeneralFailure, true},
      {"the open's look fails", {{KernelCall::kLookAt, 1, EIO}}, 1, kErrorReadFault, 0, true},
      {"the open's look is refused", {{KernelCall::kLookAt, 1, EACCES}}, 1, kErrorAccessDenied, 0, true},
      {"the look before the unlink fails, the second look of the run", {{KernelCall::kLookAt, 2, EIO}}, 1, 0,
       kErrorReadFault, true},
      {"the look before the unlink is interrupted once", {{KernelCall::kLookAt, 2, EINTR}}, 1, 0, 0, false},
  };
  for (const Case& c : cases) {
    MakeFile("judged", LocalTime(100), "x");
    for (int i = 0; i < c.faultCount; ++i) FailKernelCall(c.faults[i].call, c.faults[i].nth, c.faults[i].error);
    int opened = Open("judged");
    EXPECT_EQ(opened, c.opened) << c.what;
    if (opened == 0) {
      ConsoleNewLine();
      EXPECT_EQ(RemoveFile("judged"), c.removed) << c.what;
    }
    EXPECT_EQ(Exists(dir / "judged"), c.kept) << c.what;
    ClearKernelFaults();
    unlink("judged");
  }
}

// A wait is not taken again: its caller acts on what interrupted it.
TEST_F(KernelFaultTest, AnInterruptedWaitIsHandedBack) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "k", 1), 1);
  FailKernelCall(KernelCall::kRead, 1, EINTR);
  char byte = 0;
  EXPECT_EQ(kernel::Read(fds[0], &byte, 1), -1);
  EXPECT_EQ(errno, EINTR);
  EXPECT_EQ(kernel::Read(fds[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'k');
  close(fds[0]);
  close(fds[1]);
}

// Every call is counted, also one that fails, so no call made after a look
// leaves it the last.
TEST_F(KernelFaultTest, EveryCallIsCountedFailedOrNot) {
  struct stat status {};
  unsigned before = KernelCallCount();
  EXPECT_EQ(kernel::LookAt(AT_FDCWD, "missing", status), kErrorFileNotFound);
  unsigned afterOne = KernelCallCount();
  EXPECT_NE(afterOne, before);
  FailKernelCall(KernelCall::kLookAt, 1, EINTR);
  EXPECT_EQ(kernel::LookAt(AT_FDCWD, "missing", status), kErrorFileNotFound);
  // The interrupted attempt and the one taken again.
  EXPECT_EQ(KernelCallCount() - afterOne, 2u);
}

}  // namespace
}  // namespace e2e
