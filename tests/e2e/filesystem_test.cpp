// Both built programs on file systems other than the tests' own, and on a
// directory that fails while it is read. These need root to mount; where the
// machine cannot mount, they are skipped with the reason.
#include <memory>
#include <string>
#include <vector>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/e2e/mounts.h"
#include "tests/e2e/program_test.h"

namespace e2e {
namespace {

class FileSystems : public e2e::ProgramTest {};
AGECUT_PROGRAM_SUITE(FileSystems);

// Files locked by another process stay on every file system, however the
// file system numbers its devices and inodes (btrfs subvolumes, overlay
// layers on different file systems).
TEST_P(FileSystems, LockedFilesStayEverywhere) {
  for (Mount::Kind kind : {Mount::Kind::Btrfs, Mount::Kind::Xfs, Mount::Kind::Tmpfs, Mount::Kind::Overlay,
                           Mount::Kind::Fusefat, Mount::Kind::ExfatFuse}) {
    Mount mount(kind);
    if (!mount.mounted()) {
      std::printf("%s: skipped, %s\n", Mount::Name(kind), mount.why().c_str());
      continue;
    }
    std::string here = mount.path();
    std::vector<std::unique_ptr<LockHolder>> holders = LockedOldFiles(here);
    ASSERT_FALSE(holders.empty()) << Mount::Name(kind) << ": the locks could not be taken";
    MakeFile(here + "/free", LocalTime(100));
    MakeFile(here + "/young", LocalTime(1));
    Options options;
    options.directory = here;
    Result result = Run({"/D:30", "/V"}, options);
    EXPECT_EQ(result.exitCode, 0) << Mount::Name(kind);
    std::vector<std::string> kept = kLockedNames;
    kept.push_back("young");
    EXPECT_EQ(Names(here), kept)
        << Mount::Name(kind) << "\n" << result.output;
    EXPECT_NE(result.output.find("file: free - deleted."), std::string::npos) << Mount::Name(kind);
  }
}

// FUSE file systems that neither move without replacing nor make hard
// links (fusefat, whose move also resets the date; exfat-fuse): a move
// aside could not be undone exactly, so none is made. Each old file goes
// by name after its last look, in every mode; nothing stays under a
// private name, and what stays keeps its date.
TEST_P(FileSystems, WhereAMoveCannotBeUndoneEachFileGoesByName) {
  struct Case {
    std::vector<std::string> args;
    std::string answers;
  } cases[] = {
      {{"/D:30"}, ""},
      {{"/D:30", "/V"}, ""},
      {{"/D:30", "/P", "/V"}, "y\ny\ny\n"},
  };
  for (Mount::Kind kind : {Mount::Kind::Fusefat, Mount::Kind::ExfatFuse}) {
    Mount mount(kind);
    if (!mount.mounted()) {
      std::printf("%s: skipped, %s\n", Mount::Name(kind), mount.why().c_str());
      continue;
    }
    std::string here = mount.path();
    for (const Case& c : cases) {
      std::string what = std::string(Mount::Name(kind)) + " " + c.args.back();
      for (const char* name : {"a", "b", "c"}) MakeFile(here + "/" + name, LocalTime(100));
      MakeFile(here + "/young", LocalTime(1));
      struct stat before {};
      ASSERT_EQ(lstat((here + "/young").c_str(), &before), 0) << what;
      Options options;
      options.directory = here;
      options.input = c.answers;
      Result result = Run(c.args, options);
      EXPECT_EQ(result.exitCode, 0) << what << result.errors;
      EXPECT_EQ(Names(here), std::vector<std::string>{"young"}) << what << "\n" << result.output;
      EXPECT_EQ(Count(result.output, "could not be deleted"), 0) << what << "\n" << result.output;
      if (c.args.back() != "/D:30") {
        EXPECT_EQ(Count(result.output, " - deleted.\n"), 3) << what << result.output;
      }
      struct stat after {};
      ASSERT_EQ(lstat((here + "/young").c_str(), &after), 0) << what;
      EXPECT_EQ(after.st_mtime, before.st_mtime) << what;
      unlink((here + "/young").c_str());
    }
  }
}

// btrfs subvolumes share the device number the kernel's list of locks
// names, and each numbers its inodes afresh: a lock on a file of another
// subvolume names the same inode as a file here, which must still go.
TEST_P(FileSystems, ALockInAnotherBtrfsSubvolumeLeavesTheFileHereFree) {
  Mount mount(Mount::Kind::Btrfs);
  if (!mount.mounted()) GTEST_SKIP() << mount.why();
  std::string here = mount.path();
  std::string other = here + "/../other";
  if (!MachineCan("btrfs subvolume create '" + other + "' >/dev/null")) GTEST_SKIP() << "no second subvolume";
  MakeFile(other + "/held", LocalTime(100));
  MakeFile(here + "/free", LocalTime(100));
  struct stat held {}, free {};
  ASSERT_EQ(lstat((other + "/held").c_str(), &held), 0);
  ASSERT_EQ(lstat((here + "/free").c_str(), &free), 0);
  ASSERT_EQ(held.st_ino, free.st_ino) << "the first file of each subvolume has the same number";
  LockHolder holder({other + "/held"}, LockHolder::Kind::Flock);
  ASSERT_TRUE(holder.holding());
  Options options;
  options.directory = here;
  Result result = Run({"/D:30", "/V"}, options);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(Names(here), std::vector<std::string>{}) << result.output;
  EXPECT_NE(result.output.find("file: free - deleted."), std::string::npos) << result.output;
}

// A directory that fails while it is read: the files handled before the
// failure stay reported, the failure is told, and the run closes as usual.
TEST_P(FileSystems, DirectoryThatFailsWhileReadIsReported) {
#ifndef AGECUT_FAILING_FS
  GTEST_SKIP() << "built without libfuse3";
#else
  std::string point = dir / "failing";
  mkdir(point.c_str(), 0755);
  pid_t server = fork();
  if (server == 0) {
    execl(AGECUT_FAILING_FS, AGECUT_FAILING_FS, point.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  bool mounted = false;
  for (int wait = 0; wait < 200 && !mounted; ++wait) {
    usleep(10000);
    mounted = MachineCan("mountpoint -q '" + point + "'");
  }
  if (!mounted) {
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    GTEST_SKIP() << "cannot mount a FUSE file system here";
  }
  Options options;
  options.directory = point;
  Result result = Run({"/D:30", "/V"}, options);
  MachineCan("umount -l '" + point + "'");
  waitpid(server, nullptr, 0);
  EXPECT_EQ(result.exitCode, 0);
  std::string rest = AfterBanner(result);
  EXPECT_EQ(Count(rest, " - deleted.\n"), 18) << rest;  // the readable part of the listing
  // The entries read before the failure come first, in inode order, then
  // the failure.
  EXPECT_NE(rest.find(" - deleted.\nThe directory could not be read to its end.\n18 files deleted"),
            std::string::npos)
      << rest;
#endif
}

}  // namespace
}  // namespace e2e
