// The host layer on real files: opening, date stamps, locks held by other
// processes, deletion.
#include <cstdio>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include "tests/host/host_test.h"

namespace e2e {
namespace {

TEST_F(HostTest, RemoveFileDeletesOneEntryAndRefusesTheRest) {
  MakeFile("plain", LocalTime(3));
  MakeFile("readonly", LocalTime(3));
  chmod("readonly", 0444);
  MakeFile("ownerreadonly", LocalTime(3));
  chmod("ownerreadonly", 0466);  // others may write; the owner's bit decides
  mkdir("sub", 0755);
  MakeFile("target", LocalTime(3));
  symlink("target", "link");
  symlink("nowhere", "dangling");
  mkdir("linkeddir", 0755);
  symlink("linkeddir", "dirlink");

  EXPECT_EQ(RemoveFile("plain"), 0);
  EXPECT_FALSE(Exists(dir / "plain"));
  EXPECT_EQ(RemoveFile("readonly"), 5);  // also as root
  EXPECT_EQ(RemoveFile("ownerreadonly"), 5);
  EXPECT_EQ(RemoveFile("sub"), 5);
  EXPECT_EQ(RemoveFile("missing"), 2);
  EXPECT_EQ(RemoveFile("link"), 0);  // the link goes, its target stays
  EXPECT_FALSE(Exists(dir / "link"));
  EXPECT_TRUE(Exists(dir / "target"));
  EXPECT_EQ(RemoveFile("dangling"), 0);
  EXPECT_EQ(RemoveFile("dirlink"), 0);
  EXPECT_TRUE(Exists(dir / "linkeddir"));
  for (const char* never : {".", "..", "", "sub/../target", "/etc/hostname"}) {
    EXPECT_NE(RemoveFile(never), 0) << never;
  }
  EXPECT_TRUE(Exists(dir / "readonly"));
  EXPECT_TRUE(Exists(dir / "ownerreadonly"));
  EXPECT_TRUE(Exists(dir / "sub"));
  EXPECT_TRUE(Exists(dir / "target"));
}

TEST_F(HostTest, LockedFilesAreBusy) {
  MakeFile("flocked", LocalTime(3));
  MakeFile("posixlocked", LocalTime(3));
  MakeFile("free", LocalTime(3));
  LockElsewhere("flocked", false);
  LockElsewhere("posixlocked", true);
  // Locks are looked for just before the deletion, by the kernel's list
  // where it is complete and by asking the file elsewhere (another pid
  // namespace, an overlay, a network file system, a busy machine whose list
  // is longer than one read, or slow to read): the open takes a locked file
  // as any other, and the deletion refuses it, whichever way found the lock.
  for (const char* locked : {"flocked", "posixlocked"}) {
    EXPECT_EQ(Open(locked), 0) << locked;
  }
  EXPECT_EQ(Open("free"), 0);
  EXPECT_EQ(RemoveFile("flocked"), 32);
  EXPECT_EQ(RemoveFile("posixlocked"), 32);
  EXPECT_TRUE(Exists(dir / "flocked"));
  // A lock taken after the first look (during a prompt) is seen at the
  // deletion.
  // The list read above is trusted for a while: past that, the deletion
  // reads a fresh one (or asks the file).
  MakeFile("later", LocalTime(3));
  OutlastTrust();
  EXPECT_EQ(Open("later"), 0);
  LockElsewhere("later", false);
  EXPECT_EQ(RemoveFile("later"), 32);
}

TEST_F(HostTest, OpenExistingTakesOnlyWritableRegularFiles) {
  MakeFile("plain", LocalTime(3));
  MakeFile("readonly", LocalTime(3));
  chmod("readonly", 0444);
  mkdir("sub", 0755);
  symlink("plain", "link");
  mkfifo("fifo", 0644);
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  struct sockaddr_un address {};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", "socket");
  ASSERT_EQ(bind(sock, reinterpret_cast<struct sockaddr*>(&address), sizeof address), 0);
  bool haveDevice = mknod("device", S_IFCHR | 0666, makedev(1, 3)) == 0;

  EXPECT_EQ(Open("plain"), 0);
  EXPECT_EQ(Open("readonly"), 5);
  EXPECT_EQ(Open("sub"), 5);
  EXPECT_EQ(Open("link"), 5);
  EXPECT_EQ(Open("fifo"), 5);  // and it did not block
  EXPECT_EQ(Open("socket"), 5);
  if (haveDevice) {
    EXPECT_EQ(Open("device"), 5);
  }
  EXPECT_EQ(Open("missing"), 2);
  close(sock);
}

// A file's date stamp as the open and ReadStamp give it, field by field.
struct StampCase {
  const char* name;
  time_t when;
  int year, month, day, hour, minute, second;
};

void ExpectStamp(const StampCase& c) {
  FileHandle handle = -1;
  ASSERT_EQ(OpenExisting(c.name, handle), 0) << c.name;
  std::uint32_t stamp = 0;
  ASSERT_EQ(ReadStamp(handle, stamp), 0);
  CloseFile(handle);
  UnpackedStamp unpacked = UnpackStamp(stamp);
  EXPECT_EQ(unpacked.year, c.year) << c.name;
  EXPECT_EQ(unpacked.month, c.month) << c.name;
  EXPECT_EQ(unpacked.day, c.day) << c.name;
  EXPECT_EQ(unpacked.hour, c.hour) << c.name;
  EXPECT_EQ(unpacked.minute, c.minute) << c.name;
  EXPECT_EQ(unpacked.second, c.second) << c.name;
}

TEST_F(HostTest, DateStampIsLocalAndClamped) {
  StampCase cases[] = {
      {"summer", LocalDate(2026, 7, 14, 23, 59), 2026, 7, 14, 23, 59, 0},  // daylight saving time
      {"winter", LocalDate(2026, 1, 14, 0, 1), 2026, 1, 14, 0, 1, 0},
      {"y1999", LocalDate(1999, 12, 31, 23, 59) + 59, 1999, 12, 31, 23, 59, 58},
      {"y1975", LocalDate(1975, 6, 1), 1980, 1, 1, 0, 0, 0},
      {"y2090", LocalDate(2090, 1, 1), 2090, 1, 1, 12, 0, 0},
      {"y2200", LocalDate(2200, 1, 1), 2107, 12, 31, 23, 59, 58},
  };
  for (const StampCase& c : cases) {
    MakeFile(c.name, c.when);
    ExpectStamp(c);
  }
  std::uint32_t stamp = 1;
  EXPECT_NE(ReadStamp(99, stamp), 0);
  EXPECT_EQ(stamp, 0u);
}

TEST_F(HostTest, EntryReplacedAfterItWasJudgedIsNotRemoved) {
  MakeFile("swapped", LocalTime(40));
  MakeFile("linked", LocalTime(40));
  MakeFile("rewritten", LocalTime(40));
  for (const char* name : {"swapped", "linked", "rewritten"}) {
    ASSERT_EQ(Open(name), 0);
    if (std::string(name) == "swapped") {
      unlink(name);
      mkdir(name, 0755);
    } else if (std::string(name) == "linked") {
      unlink(name);
      MakeFile("elsewhere", LocalTime(40));
      symlink("elsewhere", name);
    } else {
      MakeFile(name, LocalTime(0), "new content");
    }
    // Straight after the change, with no wait: the look that judged the
    // entry decides only while it is the last call of the kernel, and the
    // calls the deletion makes first (the watch, the lock question) send it
    // to look again; a deletion set aside checks the moved file once more.
    EXPECT_NE(RemoveFile(name), 0) << name;
    EXPECT_TRUE(Exists(dir / name)) << name;
  }
}


// Last-write times so far off that the C library cannot convert them (a
// tmpfs or btrfs keeps them) count as the far end of the stamp's range on
// their own side: far ahead is never old.
TEST_F(HostTest, TimesBeyondTheCLibraryAreClampedBySign) {
  TempDir shm("/dev/shm");
  ASSERT_EQ(chdir(shm.path().c_str()), 0);
  StampCase cases[] = {
      {"ahead", static_cast<time_t>(100'000'000'000'000'000LL), 2107, 12, 31, 23, 59, 58},
      {"behind", static_cast<time_t>(-100'000'000'000'000'000LL), 1980, 1, 1, 0, 0, 0},
  };
  for (const StampCase& c : cases) {
    MakeFile(c.name, LocalTime(3));
    struct timespec times[2] = {{c.when, 0}, {c.when, 0}};
    struct stat status {};
    if (utimensat(AT_FDCWD, c.name, times, 0) != 0 || stat(c.name, &status) != 0 || status.st_mtime != c.when) {
      GTEST_SKIP() << "/dev/shm does not keep a last-write time of " << c.when;
    }
    ExpectStamp(c);
  }
}

// The trust in a first look is counted from the look itself: an entry
// listed a while before it is judged is looked at again before it is
// deleted, however quickly the deletion follows the judgement.
TEST_F(HostTest, TrustIsCountedFromTheListing) {
  MakeFile("listed", LocalTime(40));
  SearchRecord record;
  int status = SearchFirst("C:\\*.*", 0x37, record);
  while (status == 0 && texts::Bytes(record.name) != "listed") status = SearchNext(record);
  ASSERT_EQ(status, 0);
  OutlastTrust();  // slower than the trust lasts: a slow lock list, a busy machine
  ASSERT_EQ(Open("listed"), 0);
  MakeFile("listed", LocalTime(0), "rewritten since the listing");
  EXPECT_NE(RemoveFile("listed"), 0);
  EXPECT_TRUE(Exists(dir / "listed"));
  SearchEnd(record);
}

}  // namespace
}  // namespace e2e
