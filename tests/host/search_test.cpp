// The host's directory search on real directories.
#include <cstdint>
#include <set>
#include <string>

#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include "tests/host/host_test.h"

namespace e2e {
namespace {

using texts::Bytes;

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

TEST_F(HostTest, SearchGivesEachEntryItsSize) {
  MakeFile("empty", LocalTime(3), "");
  MakeFile("one", LocalTime(3), "x");
  MakeFile("some", LocalTime(3), std::string(5000, 's'));
  // A sparse file of 6 GB: past what 32 bits hold, no room taken on disk.
  MakeFile("big", LocalTime(3), "");
  ASSERT_EQ(truncate("big", 6000000000), 0);
  std::set<std::pair<std::string, std::uint64_t>> seen;
  SearchRecord record;
  for (int status = SearchFirst("C:\\*.*", 0x37, record); status == 0; status = SearchNext(record)) {
    if (record.attribute != kAttrDirectory) seen.insert({Bytes(record.name), record.size});
  }
  SearchEnd(record);
  EXPECT_EQ(seen, (std::set<std::pair<std::string, std::uint64_t>>{
                      {"empty", 0}, {"one", 1}, {"some", 5000}, {"big", 6000000000u}}));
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
  EXPECT_EQ(status, kErrorNoMoreFiles);
  EXPECT_EQ(count, 2);  // "." and ".."
  // agecut-dos has let go of the directory when it ran out; agecut-os2
  // holds it until SearchEnd.
  EXPECT_EQ(record.handle >= 0, SearchHeldUntilEnd());
  SearchEnd(record);
  EXPECT_EQ(record.handle, -1);
  EXPECT_EQ(SearchNext(record), kErrorNoMoreFiles);
}

// The directory is read into one window of its entries and the window
// comes in inode order: a directory of 12,000 long names (some 400 KiB of
// directory records, far more than one read takes) comes wholly in inode
// order on a disk's file system, every entry exactly once.
TEST_F(HostTest, SearchDeliversAWholeWindowInInodeOrder) {
  const int kFiles = 12000;
  for (int i = 0; i < kFiles; ++i) MakeFile(NumberedName("entry-of-the-directory-", i), LocalTime(3), "");
  std::set<std::string> seen;
  int delivered = 0, fallsBack = 0;
  ino_t last = 0;
  SearchRecord record;
  for (int status = SearchFirst("C:\\*.*", 0x37, record); status == 0; status = SearchNext(record)) {
    if (record.attribute == kAttrDirectory) continue;
    struct stat looked {};
    ASSERT_EQ(lstat(Bytes(record.name).c_str(), &looked), 0);
    if (looked.st_ino < last) ++fallsBack;
    last = looked.st_ino;
    seen.insert(Bytes(record.name));
    ++delivered;
  }
  SearchEnd(record);
  EXPECT_EQ(delivered, kFiles);
  EXPECT_EQ(seen.size(), static_cast<size_t>(kFiles));
  // In memory (tmpfs, ramfs) the window is kept to 128 KiB: at most one
  // fall where each begins.
  struct statfs kind {};
  ASSERT_EQ(statfs(".", &kind), 0);
  bool inMemory = kind.f_type == 0x01021994 || kind.f_type == 0x858458F6;
  int most = inMemory ? kFiles * 40 / 131072 + 1 : 0;  // 37 bytes an entry
  EXPECT_LE(fallsBack, most) << "the window was sorted in pieces";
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

}  // namespace
}  // namespace e2e
