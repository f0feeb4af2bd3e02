// The last look before a deletion: whatever the host asks of the kernel
// after it judged a file (a line of the console, a key read, the lock
// question), the name is looked at again directly before the unlink, and
// what was swapped in meanwhile stays.
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "tests/host/host_test.h"

namespace e2e {
namespace {

// A line end of the console: a write, as a report line or a prompt makes.
void WriteLine() { ConsoleNewLine(); }

// A fresh file, a symlink, a read-only file, a directory: each exchanged
// with the judged file after a console line, as a file swapped in during a
// /V sweep or a prompt would come.
TEST_F(HostTest, WhatIsSwappedInAfterTheJudgementStays) {
  struct Case {
    const char* what;
    void (*make)(const std::string& path);
  } cases[] = {
      {"a fresh file", [](const std::string& path) { MakeFile(path, LocalTime(0), "fresh"); }},
      {"an old file of the same size and time",
       [](const std::string& path) { MakeFile(path, LocalTime(100), "x"); }},
      {"a symlink", [](const std::string& path) { symlink("/etc/hostname", path.c_str()); }},
      {"a read-only file",
       [](const std::string& path) {
         MakeFile(path, LocalTime(100), "x");
         chmod(path.c_str(), 0444);
       }},
      {"a directory", [](const std::string& path) { mkdir(path.c_str(), 0755); }},
  };
  for (const Case& c : cases) {
    MakeFile("judged", LocalTime(100), "x");
    ASSERT_EQ(Open("judged"), 0) << c.what;
    WriteLine();
    c.make(dir / "swapped");
    ASSERT_EQ(renameat2(AT_FDCWD, "swapped", AT_FDCWD, "judged", RENAME_EXCHANGE), 0) << c.what;
    EXPECT_NE(RemoveFile("judged"), 0) << c.what;
    EXPECT_TRUE(Exists(dir / "judged")) << c.what;
    std::string command = "rm -rf '" + (dir / "judged") + "' '" + (dir / "swapped") + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }
}

// The file judged and still there goes, and its bytes are those the last
// look saw.
TEST_F(HostTest, TheBytesOfADeletionAreThoseOfTheFileDeleted) {
  MakeFile("kept", LocalTime(100), std::string(1234, 'k'));
  ASSERT_EQ(Open("kept"), 0);
  WriteLine();
  EXPECT_EQ(RemoveFile("kept"), 0);
  EXPECT_EQ(RemovedSize(), 1234u);
  // Deleted without being judged first: looked at, then deleted.
  MakeFile("unjudged", LocalTime(100), std::string(77, 'u'));
  EXPECT_EQ(RemoveFile("unjudged"), 0);
  EXPECT_EQ(RemovedSize(), 77u);
}

// The deletion of a file whose judgement waited for an answer: the entry
// is moved to the run's own name, checked there, and unlinked, or put back
// when it is not the file looked at; either way no private name is left.
TEST_F(HostTest, ASetAsideDeletionTakesOnlyTheFileLookedAt) {
  MakeFile("looked", LocalTime(100), "x");
  MakeFile("other", LocalTime(100), "x");
  struct stat looked {}, other {};
  ASSERT_EQ(lstat("looked", &looked), 0);
  ASSERT_EQ(lstat("other", &other), 0);
  EXPECT_NE(DeleteSetAside("other", looked), 0);
  EXPECT_EQ(DeleteSetAside("looked", looked), 0);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"other"});
  EXPECT_NE(DeleteSetAside("missing", other), 0);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"other"});
}

// Where the file system refuses RENAME_NOREPLACE (NFS), the entry is still
// moved aside and checked before its unlink, and put back without taking
// the place of what has its name by then.
TEST_F(HostTest, ASetAsideDeletionNeedsNoFlagOfTheFileSystem) {
  MakeFile("looked", LocalTime(100), "x");
  MakeFile("other", LocalTime(100), "x");
  int result = InChildWhereCallFails(SYS_renameat2, EINVAL, 4, RENAME_NOREPLACE, [] {
    struct stat looked {};
    if (lstat("looked", &looked) != 0) return 10;
    if (DeleteSetAside("other", looked) == 0) return 11;  // not the file looked at: put back
    if (DeleteSetAside("looked", looked) != 0) return 12;
    return 0;
  });
  if (result == kNoFilter) GTEST_SKIP() << "seccomp filters cannot be set here";
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"other"});
}

// A private name already taken (by a killed run of the same process
// number, or by chance) is no reason to refuse: the run's mark is chosen
// again, and what held the name is left as it was.
TEST_F(HostTest, ATakenPrivateNameIsNoReasonToRefuse) {
  MakeFile("looked", LocalTime(100), "x");
  std::string mark = SetAsideName();
  for (const std::string& taken : {mark, mark + "-looked"}) MakeFile(taken, LocalTime(0), "keep");
  struct stat looked {};
  ASSERT_EQ(lstat("looked", &looked), 0);
  EXPECT_EQ(DeleteSetAside("looked", looked), 0);
  EXPECT_FALSE(Exists(dir / "looked"));
  EXPECT_NE(SetAsideName(), mark);
  for (const std::string& taken : {mark, mark + "-looked"}) EXPECT_EQ(Contents(dir / taken), "keep") << taken;
  EXPECT_EQ(Names(dir.path()).size(), 2u);
}

// Without RENAME_NOREPLACE and without hard links (fusefat, exfat-fuse) a
// file moved aside could not be put back exactly: nothing is moved, the
// run deletes by name after its last look, and no private name is left.
TEST_F(HostTest, WithoutTheFlagAndHardLinksNothingIsMovedAside) {
  MakeFile("old1", LocalTime(100), "x");
  MakeFile("old2", LocalTime(100), "x");
  int result = InChild([] {
    if (!FailCall(SYS_renameat2, EINVAL, 4, RENAME_NOREPLACE) || !FailCall(SYS_linkat, EPERM, -1, 0)) {
      return kNoFilter;
    }
    struct stat looked {};
    if (lstat("old1", &looked) != 0) return 10;
    if (DeleteSetAside("old1", looked) != kSetAsideCannotUndo) return 11;
    if (SetAsideUndoable() || lstat("old1", &looked) != 0) return 12;
    if (Open("old1") != 0 || RemoveFile("old1") != 0) return 13;
    if (Open("old2") != 0 || RemoveFile("old2") != 0) return 14;
    return 0;
  });
  if (result == kNoFilter) GTEST_SKIP() << "seccomp filters cannot be set here";
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(Names(dir.path()).empty());
}

}  // namespace
}  // namespace e2e
