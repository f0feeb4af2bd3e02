// A file system of one directory that fails while it is read: a FUSE
// server for the tests, holding kFiles empty regular files "old0" ... that
// were last written 100 days ago. Reading the directory gives its first
// kReadable entries, then fails with EIO, as a failing disk would. Files can
// be deleted, and one at a time moved to a name of its own and back, as a
// deletion that sets the file aside first does.
//
//   failing_directory_fs MOUNTPOINT     (runs in the foreground until unmounted)
#define FUSE_USE_VERSION 31

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include <fuse.h>
#include <stdio.h>
#include <sys/stat.h>

namespace {

constexpr int kFiles = 60;
constexpr int kReadable = 20;  // entries before the failure, "." and ".." included
bool Gone[kFiles];
time_t Written = 0;
// The file under a name of its own, if any.
std::string MovedName;
int MovedNumber = -1;

// The file number of "/oldN", or -1.
int FileNumber(const char* path) {
  int number = -1;
  char rest = 0;
  if (std::sscanf(path, "/old%d%c", &number, &rest) != 1 || number < 0 || number >= kFiles) return -1;
  return std::string(path) == "/old" + std::to_string(number) ? number : -1;
}

// The file number under path, or -1.
int Lookup(const char* path) {
  if (MovedNumber >= 0 && MovedName == path) return MovedNumber;
  int number = FileNumber(path);
  return number < 0 || Gone[number] || number == MovedNumber ? -1 : number;
}

int GetAttributes(const char* path, struct stat* status, struct fuse_file_info*) {
  std::memset(status, 0, sizeof *status);
  if (std::strcmp(path, "/") == 0) {
    status->st_mode = S_IFDIR | 0755;
    status->st_nlink = 2;
    return 0;
  }
  int number = Lookup(path);
  if (number < 0) return -ENOENT;
  status->st_mode = S_IFREG | 0644;
  status->st_nlink = 1;
  status->st_ino = static_cast<ino_t>(number + 2);
  status->st_mtime = status->st_ctime = status->st_atime = Written;
  return 0;
}

// Entry i of the listing: ".", "..", then the files.
std::string EntryName(int i) { return i == 0 ? "." : i == 1 ? ".." : "old" + std::to_string(i - 2); }

int ReadDirectory(const char*, void* buffer, fuse_fill_dir_t fill, off_t offset, struct fuse_file_info*,
                  enum fuse_readdir_flags) {
  if (offset >= kReadable) return -EIO;
  for (int i = static_cast<int>(offset); i < kReadable; ++i) {
    if (i >= 2 && (Gone[i - 2] || i - 2 == MovedNumber)) continue;
    if (fill(buffer, EntryName(i).c_str(), nullptr, i + 1, static_cast<fuse_fill_dir_flags>(0)) != 0) break;
  }
  return 0;
}

int Unlink(const char* path) {
  int number = Lookup(path);
  if (number < 0) return -ENOENT;
  Gone[number] = true;
  if (number == MovedNumber) MovedNumber = -1;
  return 0;
}

// To a new name, or back to its own; never over another entry.
int Rename(const char* from, const char* to, unsigned int flags) {
  if ((flags & ~RENAME_NOREPLACE) != 0) return -EINVAL;
  int number = Lookup(from);
  if (number < 0) return -ENOENT;
  if (Lookup(to) >= 0) return (flags & RENAME_NOREPLACE) != 0 ? -EEXIST : -EPERM;
  if (FileNumber(to) == number) {
    MovedNumber = -1;
    return 0;
  }
  if (FileNumber(to) >= 0 || (MovedNumber >= 0 && MovedNumber != number)) return -EPERM;
  MovedName = to;
  MovedNumber = number;
  return 0;
}

int Open(const char* path, struct fuse_file_info*) { return Lookup(path) < 0 ? -ENOENT : 0; }

}  // namespace

int main(int argc, char** argv) {
  Written = time(nullptr) - 100L * 86400;
  struct fuse_operations operations {};
  operations.getattr = GetAttributes;
  operations.readdir = ReadDirectory;
  operations.unlink = Unlink;
  operations.rename = Rename;
  operations.open = Open;
  if (argc != 2) {
    std::fprintf(stderr, "usage: failing_directory_fs MOUNTPOINT\n");
    return 2;
  }
  char program[] = "failing_directory_fs";
  char foreground[] = "-f";
  char single[] = "-s";
  char* fuseArgs[] = {program, foreground, single, argv[1], nullptr};
  return fuse_main(4, fuseArgs, &operations, nullptr);
}
