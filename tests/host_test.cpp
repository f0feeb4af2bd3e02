// The host platform layer on real files: search, open, date stamps,
// deletion and parameters. Built twice, once over each deliverable's part.
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/host.h"
#include "platform/platform.h"
#include "tests/e2e_support.h"

namespace {

using e2e::Exists;
using e2e::LocalDate;
using e2e::LocalTime;
using e2e::MakeFile;

std::string Bytes(const ShortString& text) { return std::string(text.chars, static_cast<size_t>(text.Length())); }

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

int Open(const char* name) {
  FileHandle handle = -1;
  int status = OpenExisting(name, handle);
  if (status == 0) CloseFile(handle);
  return status;
}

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
  EXPECT_EQ(Open("flocked"), 32);
  EXPECT_EQ(Open("posixlocked"), 32);
  EXPECT_EQ(Open("free"), 0);
  EXPECT_EQ(RemoveFile("flocked"), 32);
  EXPECT_EQ(RemoveFile("posixlocked"), 32);
  EXPECT_TRUE(Exists(dir / "flocked"));
  // A lock taken after the first look (during a prompt) is seen at the
  // deletion.
  MakeFile("later", LocalTime(3));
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

TEST_F(HostTest, DateStampIsLocalAndClamped) {
  struct Case {
    const char* name;
    time_t when;
    int year, month, day, hour, minute, second;
  } cases[] = {
      {"summer", LocalDate(2026, 7, 14, 23, 59), 2026, 7, 14, 23, 59, 0},  // daylight saving time
      {"winter", LocalDate(2026, 1, 14, 0, 1), 2026, 1, 14, 0, 1, 0},
      {"y1999", LocalDate(1999, 12, 31, 23, 59) + 59, 1999, 12, 31, 23, 59, 58},
      {"y1975", LocalDate(1975, 6, 1), 1980, 1, 1, 0, 0, 0},
      {"y2090", LocalDate(2090, 1, 1), 2090, 1, 1, 12, 0, 0},
      {"y2200", LocalDate(2200, 1, 1), 2107, 12, 31, 23, 59, 58},
  };
  for (const Case& c : cases) {
    MakeFile(c.name, c.when);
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
  std::uint32_t stamp = 1;
  EXPECT_NE(ReadStamp(99, stamp), 0);
  EXPECT_EQ(stamp, 0u);
}

TEST_F(HostTest, SearchListsTheCurrentDirectoryWithAttributes) {
  MakeFile("plain", LocalTime(3));
  MakeFile(".hidden", LocalTime(3));
  MakeFile("readonly", LocalTime(3));
  chmod("readonly", 0444);
  mkdir("sub", 0755);
  mkdir(".hiddendir", 0755);
  symlink("plain", "link");
  MakeFile("back\\slash", LocalTime(3));

  EXPECT_EQ(Bytes(DriveDirectory(0)), "C:\\");
  for (std::uint8_t mask : {std::uint8_t{0x3F}, std::uint8_t{0x37}, std::uint8_t{0x00}}) {
    std::set<std::pair<std::string, int>> seen;
    SearchRecord record;
    for (int status = SearchFirst("C:\\*.*", mask, record); status == 0; status = SearchNext(record)) {
      seen.insert({Bytes(record.name), record.attribute});
    }
    SearchEnd(record);
    std::set<std::pair<std::string, int>> expected = {
        {"plain", 0x20}, {"readonly", 0x21}, {"link", 0x20}, {"back\\slash", 0x20}};
    if (mask != 0) {
      expected.insert({{".", 0x10}, {"..", 0x10}, {".hidden", 0x22}, {"sub", 0x10}, {".hiddendir", 0x12}});
    }
    EXPECT_EQ(seen, expected) << "mask " << int(mask);
  }
  SearchRecord record;
  EXPECT_EQ(SearchFirst("c:\\*.*", SearchMask(), record), 0);  // the drive letter in either case
  SearchEnd(record);
}

TEST_F(HostTest, SearchRefusesWhatItCannotMap) {
  SearchRecord record;
  record.name = "before";
  for (const char* pattern : {"C:\\SUB\\*.*", "D:\\*.*", "C:\\*.txt", "C:\\..\\*.*", "/tmp/*.*"}) {
    EXPECT_EQ(SearchFirst(pattern, 0x3F, record), 3) << pattern;
    EXPECT_EQ(Bytes(record.name), "before");
    SearchEnd(record);
  }
}

TEST_F(HostTest, SearchEndsWithEighteenAndReleasesByDeliverable) {
  SearchRecord record;
  int status = SearchFirst("C:\\*.*", 0x3F, record);
  int count = 0;
  while (status == 0) {
    ++count;
    status = SearchNext(record);
  }
  EXPECT_EQ(status, kNoMoreFiles);
  EXPECT_EQ(count, 2);  // "." and ".."
  // agecut-dos has let go of the directory when it ran out; agecut-os2
  // holds it until SearchEnd.
  EXPECT_EQ(record.handle >= 0, kSearchHeldUntilEnd);
  SearchEnd(record);
  EXPECT_EQ(record.handle, -1);
  EXPECT_EQ(SearchNext(record), kNoMoreFiles);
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
    // What was looked at is trusted for 10 ms (a silent sweep deletes at
    // once); past that, or after a prompt, the entry is looked at again.
    usleep(20000);
    EXPECT_NE(RemoveFile(name), 0) << name;
    EXPECT_TRUE(Exists(dir / name)) << name;
  }
}

TEST_F(HostTest, EntriesThatVanishAfterTheListingAreSkipped) {
  for (int i = 0; i < 50; ++i) MakeFile(e2e::NumberedName("f", i), LocalTime(3));
  SearchRecord record;
  ASSERT_EQ(SearchFirst("C:\\*.*", 0x3F, record), 0);
  // The directory block is read; now every file goes before it is looked at.
  for (int i = 0; i < 50; ++i) unlink(e2e::NumberedName("f", i).c_str());
  std::set<std::string> seen;
  for (int status = 0; status == 0; status = SearchNext(record)) seen.insert(Bytes(record.name));
  SearchEnd(record);
  // At most the entry delivered first (already looked at) is left over.
  seen.erase(".");
  seen.erase("..");
  EXPECT_LE(seen.size(), 1u);
  if (!seen.empty()) {
    EXPECT_EQ(Open(seen.begin()->c_str()), 2);
  }
}

TEST(HostParameters, DeliverableSplitsItsOwnWay) {
  char program[] = "agecut";
  char first[] = "/D:5\t/p";
  char empty[] = "";
  char third[] = "x y";
  char* argv[] = {program, first, empty, third, nullptr};
  HostTakeParameters(4, argv);
  if (kBreakIsDeferred) {
    // DOS: "/D:5\t/p  x y" split at characters up to the blank.
    EXPECT_EQ(ArgCount(), 4);
    EXPECT_EQ(Bytes(ArgText(2)), "/p");
    EXPECT_EQ(Bytes(ArgText(4)), "y");
  } else {
    EXPECT_EQ(ArgCount(), 2);
    EXPECT_EQ(Bytes(ArgText(1)), "/D:5\t/p");
    EXPECT_EQ(Bytes(ArgText(2)), "x y");
  }
  EXPECT_EQ(Bytes(ArgText(0)), "");
  EXPECT_EQ(Bytes(ArgText(9)), "");
}

}  // namespace

namespace {

// The host's own local-time arithmetic against the C library, across the
// summer-time changes, far from 1970 on both sides, and in zones with
// half-hour offsets.
TEST(HostLocalTime, AgreesWithTheCLibrary) {
  for (const char* zone : {e2e::kTimeZone, "UTC0", "<+0530>-5:30", "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0"}) {
    setenv("TZ", zone, 1);
    tzset();
    std::vector<time_t> instants;
    for (int year : {1901, 1969, 1970, 1975, 1999, 2000, 2026, 2038, 2100, 2107, 2200}) {
      for (int month = 1; month <= 12; ++month) {
        struct tm day {};
        day.tm_year = year - 1900;
        day.tm_mon = month - 1;
        day.tm_mday = 1;
        day.tm_isdst = -1;
        time_t start = mktime(&day);
        // Every 7 minutes through the month's first two days and its last
        // week, where the changes fall.
        for (time_t t = start - 86400 * 8; t < start + 86400 * 2; t += 420) instants.push_back(t);
      }
    }
    for (time_t t : instants) {
      struct tm expected {};
      localtime_r(&t, &expected);
      HostLocalTime got = HostLocalFields(t);
      ASSERT_EQ(got.year, expected.tm_year + 1900) << zone << " " << t;
      ASSERT_EQ(got.month, expected.tm_mon + 1) << zone << " " << t;
      ASSERT_EQ(got.day, expected.tm_mday) << zone << " " << t;
      ASSERT_EQ(got.hour, expected.tm_hour) << zone << " " << t;
      ASSERT_EQ(got.minute, expected.tm_min) << zone << " " << t;
      ASSERT_EQ(got.second, expected.tm_sec) << zone << " " << t;
      ASSERT_EQ(got.weekday, expected.tm_wday) << zone << " " << t;
    }
  }
  e2e::UseTestTimeZone();
}

}  // namespace
