// What every system keeps of platform.h, on real files of that system:
// the search, the open and stamp, every outcome of RemoveFile with its
// error number, and the run's own files. The cases call the system only
// through platform.h; each system's hook (contract.h) makes their files.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/contract/contract.h"

namespace {

using contract::File;
using contract::Kind;

std::string ErrorName(int status) {
  struct Named {
    int status;
    const char* name;
  };
  static const Named names[] = {
      {0, "0 (done)"},
      {kErrorFileNotFound, "kErrorFileNotFound"},
      {kErrorPathNotFound, "kErrorPathNotFound"},
      {kErrorAccessDenied, "kErrorAccessDenied"},
      {kErrorInvalidHandle, "kErrorInvalidHandle"},
      {kErrorNoMoreFiles, "kErrorNoMoreFiles"},
      {kErrorWriteProtected, "kErrorWriteProtected"},
      {kErrorWriteFault, "kErrorWriteFault"},
      {kErrorReadFault, "kErrorReadFault"},
      {kErrorGeneralFailure, "kErrorGeneralFailure"},
      {kErrorSharingViolation, "kErrorSharingViolation"},
      {kErrorLockViolation, "kErrorLockViolation"},
      {kKeptMayBeOwnOutput, "kKeptMayBeOwnOutput"},
      {kKeptNotADosName, "kKeptNotADosName"},
      {kKeptImpossibleDate, "kKeptImpossibleDate"},
      {kKeptLeftOver, "kKeptLeftOver"},
  };
  for (const Named& named : names) {
    if (named.status == status) return named.name;
  }
  return "error " + std::to_string(status);
}

std::string Bytes(const ShortString& text) {
  std::string bytes;
  for (int i = 1; i <= text.Length(); ++i) bytes += text.At(i);
  return bytes;
}

struct Listed {
  std::string name;
  std::uint8_t attribute;
  std::uint64_t size;
  int lookStatus;
};

// Every attribute bit the search lets through.
constexpr std::uint8_t kEverything = kAttrHidden | kAttrSystem | kAttrVolume | kAttrDirectory;

// A whole search of the current directory, as the sweep makes it; end is
// the status that ended it.
std::vector<Listed> Search(std::uint8_t mask, int& end) {
  ShortString directory = DriveDirectory(0);
  ShortString pattern = directory;
  if (directory.At(directory.Length()) != '\\') pattern += '\\';
  pattern += ShortString("*.*");
  std::vector<Listed> listed;
  SearchRecord record;
  end = SearchFirst(pattern, mask, record);
  // Bounded: a search that never ends fails the case instead of hanging it.
  while (end == 0 && listed.size() < 10000) {
    listed.push_back({Bytes(record.name), record.attribute, record.size, record.lookStatus});
    end = SearchNext(record);
  }
  SearchEnd(record);
  return listed;
}

const Listed* Find(const std::vector<Listed>& listed, const std::string& name) {
  const Listed* found = nullptr;
  for (const Listed& entry : listed) {
    if (entry.name == name) found = &entry;
  }
  return found;
}

bool StillListed(const std::string& name) {
  int end = 0;
  return Find(Search(kEverything, end), name) != nullptr;
}

class Contract : public ::testing::Test {
 protected:
  // Once a process, whichever suite of cases comes first.
  static void SetUpTestSuite() {
    static bool started = false;
    if (!started) contract::StartSystem();
    started = true;
  }
  void TearDown() override {
    if (made) contract::RemoveDirectory();
  }
  // Makes the files of the case; the case is skipped where the system
  // cannot make them here.
  void Make(const std::vector<File>& files) {
    std::string why = contract::MakeDirectory(files);
    made = true;
    if (!why.empty()) GTEST_SKIP() << why;
    // Listed once, as a run lists the directory before it judges a file.
    int end = 0;
    Search(kEverything, end);
  }
  bool made = false;
};

// ---- The search ---------------------------------------------------------------

TEST_F(Contract, SearchDeliversEachEntryOnceWithItsKindAndSize) {
  Make({{"plain.txt", Kind::kFile, 3}, {"EMPTY", Kind::kFile, 0}, {"fixed.dat", Kind::kReadOnly, 5},
        {"sub", Kind::kDirectory}});
  if (IsSkipped()) return;
  int end = 0;
  std::vector<Listed> listed = Search(kEverything, end);
  EXPECT_EQ(ErrorName(end), ErrorName(kErrorNoMoreFiles));
  for (const std::string name : {"plain.txt", "EMPTY", "fixed.dat", "sub"}) {
    int times = 0;
    for (const Listed& entry : listed) times += entry.name == name;
    EXPECT_EQ(times, 1) << name;
  }
  for (const Listed& entry : listed) {
    EXPECT_EQ(ErrorName(entry.lookStatus), ErrorName(0)) << entry.name;
    bool ours = entry.name == "plain.txt" || entry.name == "EMPTY" || entry.name == "fixed.dat" || entry.name == "sub";
    if (!ours) {
      EXPECT_TRUE(entry.name == "." || entry.name == "..") << "an entry never made: " << entry.name;
      EXPECT_TRUE(entry.attribute & kAttrDirectory) << entry.name;
    }
  }
  if (const Listed* plain = Find(listed, "plain.txt")) {
    EXPECT_EQ(plain->size, 3u);
    EXPECT_FALSE(plain->attribute & (kAttrDirectory | kAttrVolume | kAttrReadOnly));
  }
  if (const Listed* empty = Find(listed, "EMPTY")) {
    EXPECT_EQ(empty->size, 0u);
  }
  if (const Listed* fixed = Find(listed, "fixed.dat")) {
    EXPECT_TRUE(fixed->attribute & kAttrReadOnly);
    EXPECT_EQ(fixed->size, 5u);
  }
  if (const Listed* sub = Find(listed, "sub")) {
    EXPECT_TRUE(sub->attribute & kAttrDirectory);
  }
}

TEST_F(Contract, AnEmptyDirectoryEndsTheSearchWithNoMoreFiles) {
  Make({});
  if (IsSkipped()) return;
  int end = 0;
  for (const Listed& entry : Search(kEverything, end)) {
    EXPECT_TRUE(entry.name == "." || entry.name == "..") << "an entry never made: " << entry.name;
  }
  EXPECT_EQ(ErrorName(end), ErrorName(kErrorNoMoreFiles));
}

TEST_F(Contract, AMaskWithoutTheDirectoryBitLeavesDirectoriesOut) {
  Make({{"plain.txt", Kind::kFile, 1}, {"sub", Kind::kDirectory}});
  if (IsSkipped()) return;
  int end = 0;
  std::vector<Listed> listed = Search(kAttrHidden | kAttrSystem, end);
  EXPECT_EQ(ErrorName(end), ErrorName(kErrorNoMoreFiles));
  EXPECT_NE(Find(listed, "plain.txt"), nullptr);
  for (const Listed& entry : listed) {
    EXPECT_FALSE(entry.attribute & kAttrDirectory) << entry.name;
  }
}

// ---- Open and stamp -------------------------------------------------------------

TEST_F(Contract, TheStampOfAnOpenFileIsItsLocalLastWriteToTwoSeconds) {
  const struct {
    contract::When written;
    UnpackedStamp stamp;
  } cases[] = {
      {{2020, 6, 15, 13, 45, 31}, {2020, 6, 15, 13, 45, 30}},
      {{1999, 12, 31, 23, 59, 58}, {1999, 12, 31, 23, 59, 58}},
      {{2024, 2, 29, 0, 0, 1}, {2024, 2, 29, 0, 0, 0}},
  };
  std::vector<File> files;
  for (const auto& row : cases) {
    files.push_back({"f" + std::to_string(files.size()), Kind::kFile, 7, row.written});
  }
  Make(files);
  if (IsSkipped()) return;
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].name);
    FileHandle handle = -1;
    ASSERT_EQ(ErrorName(OpenExisting(ShortString(files[i].name.c_str()), handle)), ErrorName(0));
    std::uint32_t stamp = 0;
    EXPECT_EQ(ErrorName(ReadStamp(handle, stamp)), ErrorName(0));
    CloseFile(handle);
    UnpackedStamp got = UnpackStamp(stamp);
    const UnpackedStamp& want = cases[i].stamp;
    EXPECT_EQ(got.year, want.year);
    EXPECT_EQ(got.month, want.month);
    EXPECT_EQ(got.day, want.day);
    EXPECT_EQ(got.hour, want.hour);
    EXPECT_EQ(got.minute, want.minute);
    EXPECT_EQ(got.second, want.second);
  }
}

TEST_F(Contract, AClosedHandleHasNoStamp) {
  Make({{"plain.txt", Kind::kFile, 1}});
  if (IsSkipped()) return;
  FileHandle handle = -1;
  ASSERT_EQ(ErrorName(OpenExisting("plain.txt", handle)), ErrorName(0));
  CloseFile(handle);
  std::uint32_t stamp = 1;
  EXPECT_NE(ErrorName(ReadStamp(handle, stamp)), ErrorName(0));
  EXPECT_EQ(stamp, 0u);
}

// A case of a file that is made (or not) and then asked for by name.
struct Refusal {
  const char* what;
  bool made;
  Kind kind;
  int open;    // what OpenExisting gives (kAnyError, kUnchecked)
  int remove;  // what RemoveFile gives (kAnyError: any error number or kept reason)
  bool stays;  // whether the file is still listed after RemoveFile
};
constexpr int kAnyError = -1;
constexpr int kUnchecked = -2;  // platform.h leaves it open (a medium's failures show at the deletion)
// kErrorSharingViolation, or 0 from a system that finds the holder only at
// the deletion (the POSIX system where the kernel's lock list cannot be
// used: the file is then kept and reported by RemoveFile).
constexpr int kHeldOrLeftToTheDeletion = -3;

void PrintTo(const Refusal& row, std::ostream* out) { *out << row.what; }

std::string CaseName(const ::testing::TestParamInfo<Refusal>& info) {
  std::string name;
  for (const char* c = info.param.what; *c != '\0'; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  }
  return name;
}

class Refusals : public Contract, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, OpenAndRemoveGiveTheNamedErrorAndKeepTheFile) {
  const Refusal& row = GetParam();
  std::vector<File> files;
  if (row.made) files.push_back({"target.txt", row.kind, 9});
  files.push_back({"bystander.txt", Kind::kFile, 1});
  Make(files);
  if (IsSkipped()) return;
  FileHandle handle = -1;
  int opened = OpenExisting("target.txt", handle);
  if (opened == 0) CloseFile(handle);
  if (row.open >= 0) {
    EXPECT_EQ(ErrorName(opened), ErrorName(row.open)) << "OpenExisting";
  } else if (row.open == kAnyError) {
    EXPECT_NE(ErrorName(opened), ErrorName(0)) << "OpenExisting";
  } else if (row.open == kHeldOrLeftToTheDeletion && opened != 0) {
    EXPECT_EQ(ErrorName(opened), ErrorName(kErrorSharingViolation)) << "OpenExisting";
  }
  int removed = RemoveFile("target.txt");
  if (row.remove >= 0) {
    EXPECT_EQ(ErrorName(removed), ErrorName(row.remove)) << "RemoveFile";
  } else {
    EXPECT_NE(ErrorName(removed), ErrorName(0)) << "RemoveFile";
  }
  if (row.made && row.stays) {
    EXPECT_TRUE(StillListed("target.txt")) << "deleted, though refused";
  }
  EXPECT_TRUE(StillListed("bystander.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Contract, Refusals,
    ::testing::Values(Refusal{"missing", false, Kind::kFile, kErrorFileNotFound, kErrorFileNotFound, false},
                      Refusal{"a directory", true, Kind::kDirectory, kAnyError, kErrorAccessDenied, true},
                      Refusal{"read-only", true, Kind::kReadOnly, kAnyError, kErrorAccessDenied, true},
                      Refusal{"in use", true, Kind::kInUse, kHeldOrLeftToTheDeletion, kErrorSharingViolation, true},
                      Refusal{"on a read-only medium", true, Kind::kOnReadOnlyMedium, kUnchecked, kErrorWriteProtected, true},
                      Refusal{"on a failing medium", true, Kind::kOnFailingMedium, kUnchecked, kErrorReadFault, false},
                      // The run's own output, in the swept directory: never
                      // opened for judging, never deleted.
                      Refusal{"own output", true, Kind::kOwnOutput, kAnyError, kAnyError, true}),
    CaseName);

// ---- Deletion -----------------------------------------------------------------

class Deletions : public Contract, public ::testing::WithParamInterface<bool> {};

TEST_P(Deletions, ADeletedFileIsGoneAndItsSizeKnown) {
  bool judgedFirst = GetParam();
  Make({{"old.txt", Kind::kFile, 1234}, {"bystander.txt", Kind::kFile, 1}});
  if (IsSkipped()) return;
  if (judgedFirst) {
    FileHandle handle = -1;
    ASSERT_EQ(ErrorName(OpenExisting("old.txt", handle)), ErrorName(0));
    std::uint32_t stamp = 0;
    EXPECT_EQ(ErrorName(ReadStamp(handle, stamp)), ErrorName(0));
    CloseFile(handle);
  }
  EXPECT_EQ(ErrorName(RemoveFile("old.txt")), ErrorName(0));
  EXPECT_EQ(RemovedSize(), 1234u);
  EXPECT_FALSE(StillListed("old.txt"));
  EXPECT_TRUE(StillListed("bystander.txt"));
  EXPECT_EQ(ErrorName(RemoveFile("old.txt")), ErrorName(kErrorFileNotFound)) << "removed twice";
}

std::string DeletionName(const ::testing::TestParamInfo<bool>& judged) {
  return judged.param ? "OpenedAndStampedFirst" : "ByNameAlone";
}

INSTANTIATE_TEST_SUITE_P(Contract, Deletions, ::testing::Bool(), DeletionName);

}  // namespace
