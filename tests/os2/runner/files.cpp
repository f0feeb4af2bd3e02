// The file services of DOSCALLS over a host directory: C:\ is the root the
// run was given, and names take OS/2's backslashes. Attributes are the host
// file's extended attribute user.os2.attr (one byte: 01h read-only, 02h
// hidden, 04h system, 20h archive), read-only also where the host file has
// no write permission, 10h for a directory. A file another process holds
// open is one it holds a lock on (flock): OS/2 refuses it with 32. Within
// the run, the program's own handles and the standard handles the shell
// opened on files (standard_files.cpp) follow OS/2's sharing rules: an open
// whose access or sharing mode clashes with another open of the same file
// is refused with 32, and so is the deletion of a file that is open. The
// creation stamp is the host file's birth time, where the host keeps one.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "runner.h"

namespace {

constexpr ULONG kNoError = 0, kFileNotFound = 2, kPathNotFound = 3, kAccessDenied = 5, kInvalidHandle = 6,
                kNoMoreFiles = 18, kSharingViolation = 32, kInvalidParameter = 87, kBufferOverflow = 111,
                kInvalidLevel = 124, kInvalidDrive = 15;

struct Found {
  std::string name;
  struct stat status;
  std::uint8_t attribute;
  time_t birth;
};
struct Search {
  bool open = false;
  std::vector<Found> entries;
  std::size_t next = 0;
};
Search Searches[16];
int Files[64];  // host descriptor of handle 3 + i, or -1
bool FilesReady = false;

// An open's access (0 read, 1 write, 2 both) and sharing mode (10h deny
// both, 20h deny writing, 30h deny reading, 40h deny none).
struct Opening {
  ULONG access, share;
};
Opening Modes[64];

bool Reads(ULONG access) { return access != 1; }
bool Writes(ULONG access) { return access != 0; }
bool DeniesRead(ULONG share) { return share == 0x10 || share == 0x30; }
bool DeniesWrite(ULONG share) { return share == 0x10 || share == 0x20; }
bool Clash(const Opening& a, const Opening& b) {
  return (DeniesRead(a.share) && Reads(b.access)) || (DeniesWrite(a.share) && Writes(b.access)) ||
         (DeniesRead(b.share) && Reads(a.access)) || (DeniesWrite(b.share) && Writes(a.access));
}

// Whether the file is open in this run; with wanted, whether a new open in
// that mode clashes with one of its opens.
bool OpenInRun(const struct stat& status, const Opening* wanted) {
  if (TheSettings.noSharing) return false;
  for (int i = 0; i < 64; ++i) {
    struct stat open;
    if (Files[i] < 0 || fstat(Files[i], &open) != 0) continue;
    if (open.st_dev != status.st_dev || open.st_ino != status.st_ino) continue;
    if (wanted == nullptr || Clash(Modes[i], *wanted)) return true;
  }
  struct stat atOpen;
  if (!StandardFileAtOpen(status, atOpen)) return false;
  return wanted == nullptr || Clash(Opening{1, TheSettings.redirectShare}, *wanted);
}

// The host's birth time of a file, 0 where it keeps none or the volume
// modelled has no creation stamps (FAT).
time_t Birth(int directory, const char* path, int flags) {
  if (TheSettings.noCreationStamps) return 0;
  struct statx x {};
  if (statx(directory, path, flags, STATX_BTIME, &x) != 0 || (x.stx_mask & STATX_BTIME) == 0) return 0;
  return static_cast<time_t>(x.stx_btime.tv_sec);
}

void Ready() {
  if (FilesReady) return;
  for (int& f : Files) f = -1;
  FilesReady = true;
}

std::string HostPath(const char* name, bool wildcards = false) {
  std::string text = name;
  for (char c : text) {
    if (!wildcards && (c == '*' || c == '?')) Refuse("a wildcard handed to a service that takes one name");
  }
  std::string path;
  std::size_t from = 0;
  if (text.size() >= 2 && text[1] == ':') {
    if (text[0] != 'C' && text[0] != 'c') return "";
    path = TheSettings.root;
    from = 2;
  } else if (!text.empty() && (text[0] == '\\' || text[0] == '/')) {
    path = TheSettings.root;
  }
  for (std::size_t i = from; i < text.size(); ++i) path += text[i] == '\\' ? '/' : text[i];
  return path;
}

std::uint8_t Attribute(const std::string& path, const struct stat& status) {
  std::uint8_t stored = 0;
  bool kept = getxattr(path.c_str(), "user.os2.attr", &stored, 1) == 1;
  std::uint8_t attribute = kept ? static_cast<std::uint8_t>(stored & 0x27) : 0x20;
  if (S_ISDIR(status.st_mode)) attribute = static_cast<std::uint8_t>((attribute & 0x06) | 0x10);
  if ((status.st_mode & 0222) == 0) attribute |= 0x01;
  return attribute;
}

// FDATE and FTIME of an instant, in local time as OS/2 keeps them.
void Stamp(time_t when, std::uint16_t& date, std::uint16_t& time) {
  struct tm t;
  localtime_r(&when, &t);
  int year = t.tm_year + 1900;
  if (year < 1980) {
    date = 1 << 5 | 1;
    time = 0;
    return;
  }
  if (year > 2107) year = 2107;
  date = static_cast<std::uint16_t>((year - 1980) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
  time = static_cast<std::uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
}

// FILESTATUS3 (or the same part of FILEFINDBUF3) from a host status; a
// birth of 0 gives the creation stamp 0.
void FileStatus(std::uint8_t* to, const struct stat& status, std::uint8_t attribute, time_t birth) {
  std::uint16_t stamps[6] = {};
  if (birth != 0) Stamp(birth, stamps[0], stamps[1]);
  Stamp(status.st_atime, stamps[2], stamps[3]);
  Stamp(status.st_mtime, stamps[4], stamps[5]);
  std::memcpy(to, stamps, 12);
  ULONG sizes[3] = {static_cast<ULONG>(status.st_size), static_cast<ULONG>((status.st_size + 4095) / 4096 * 4096),
                    attribute};
  std::memcpy(to + 12, sizes, 12);
}

bool Matches(const char* mask, const char* name) {
  if (std::strcmp(mask, "*.*") == 0 || std::strcmp(mask, "*") == 0) return true;
  if (*mask == '\0') return *name == '\0';
  if (*mask == '*') return Matches(mask + 1, name) || (*name != '\0' && Matches(mask, name + 1));
  if (*name == '\0') return false;
  char a = *mask >= 'a' && *mask <= 'z' ? static_cast<char>(*mask - 32) : *mask;
  char b = *name >= 'a' && *name <= 'z' ? static_cast<char>(*name - 32) : *name;
  return (*mask == '?' || a == b) && Matches(mask + 1, name + 1);
}

ULONG Deliver(Search& s, std::uint8_t* buffer, ULONG size, ULONG* count) {
  ULONG wanted = *count, given = 0, at = 0;
  std::uint8_t* previous = nullptr;
  while (given < wanted && s.next < s.entries.size()) {
    const Found& f = s.entries[s.next];
    ULONG length = 29 + static_cast<ULONG>(f.name.size()) + 1;
    if (at + length > size) {
      if (given == 0) return kBufferOverflow;
      break;
    }
    std::uint8_t* entry = buffer + at;
    std::memset(entry, 0, length);
    FileStatus(entry + 4, f.status, f.attribute, f.birth);
    entry[28] = static_cast<std::uint8_t>(f.name.size());
    std::memcpy(entry + 29, f.name.c_str(), f.name.size() + 1);
    if (previous != nullptr) {
      ULONG offset = static_cast<ULONG>(entry - previous);
      std::memcpy(previous, &offset, 4);
    }
    previous = entry;
    at += length;
    ++given;
    ++s.next;
  }
  *count = given;
  return given == 0 ? kNoMoreFiles : kNoError;
}

}  // namespace

#define SYSTEM extern "C" __attribute__((cdecl))

SYSTEM ULONG DosFindFirst(const char* spec, ULONG* directory, ULONG mask, std::uint8_t* buffer, ULONG size,
                          ULONG* count, ULONG level) {
  Trace("DosFindFirst %s mask %02lx", spec, static_cast<unsigned long>(mask));
  if (level != 1) return kInvalidLevel;
  if ((mask & ~0x37u) != 0) return kInvalidParameter;  // the volume label bit, must-have bits
  if (*directory != 0xFFFFFFFF || *count == 0) return kInvalidParameter;
  if (TheSettings.failFindFirst != 0) return TheSettings.failFindFirst;
  std::string path = HostPath(spec, true);
  auto slash = path.rfind('/');
  if (path.empty()) return kPathNotFound;
  std::string folder = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
  std::string mask_ = slash == std::string::npos ? path : path.substr(slash + 1);
  DIR* d = opendir(folder.c_str());
  if (d == nullptr) return kPathNotFound;
  int slot = 0;
  while (slot < 16 && Searches[slot].open) ++slot;
  if (slot == 16) {
    closedir(d);
    return 4;  // too many open files
  }
  Search& s = Searches[slot];
  s = Search{};
  bool root = folder == TheSettings.root + "/" || folder == TheSettings.root;
  std::vector<Found> dots, rest;
  while (dirent* e = readdir(d)) {
    bool dot = std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0;
    if (dot && root) continue;
    if (!Matches(mask_.c_str(), e->d_name)) continue;
    Found f;
    f.name = e->d_name;
    if (lstat((folder + f.name).c_str(), &f.status) != 0) continue;
    f.attribute = Attribute(folder + f.name, f.status);
    f.birth = Birth(AT_FDCWD, (folder + f.name).c_str(), AT_SYMLINK_NOFOLLOW);
    // A file system that updates an open file's directory entry only when
    // it is closed lists a redirected standard handle's file as it was.
    struct stat atOpen;
    if (TheSettings.staleOpenEntries && StandardFileAtOpen(f.status, atOpen)) {
      f.status.st_mtim = atOpen.st_mtim;
      f.status.st_size = atOpen.st_size;
    }
    if ((f.attribute & 0x16 & ~mask) != 0) continue;
    (dot ? dots : rest).push_back(f);
  }
  closedir(d);
  if (dots.size() == 2 && dots[0].name == "..") std::swap(dots[0], dots[1]);
  s.entries = dots;
  s.entries.insert(s.entries.end(), rest.begin(), rest.end());
  ULONG status = Deliver(s, buffer, size, count);
  if (status != kNoError) return status;
  s.open = true;
  *directory = static_cast<ULONG>(slot + 1);
  return kNoError;
}

SYSTEM ULONG DosFindNext(ULONG directory, std::uint8_t* buffer, ULONG size, ULONG* count) {
  Trace("DosFindNext");
  if (directory < 1 || directory > 16 || !Searches[directory - 1].open) return kInvalidHandle;
  if (*count == 0) return kInvalidParameter;
  if (TheSettings.failFindNext != 0) {
    ULONG error = TheSettings.failFindNext;
    TheSettings.failFindNext = 0;
    *count = 0;
    return error;
  }
  return Deliver(Searches[directory - 1], buffer, size, count);
}

SYSTEM ULONG DosFindClose(ULONG directory) {
  Trace("DosFindClose");
  if (directory < 1 || directory > 16 || !Searches[directory - 1].open) return kInvalidHandle;
  Searches[directory - 1] = Search{};
  return kNoError;
}

// Whether another process holds the file (a lock on it).
bool HeldElsewhere(const std::string& path) {
  int probe = open(path.c_str(), O_RDONLY);
  if (probe < 0) return false;
  bool held = flock(probe, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(probe);
  return held;
}

SYSTEM ULONG DosOpen(const char* name, ULONG* file, ULONG* action, ULONG size, ULONG attribute, ULONG openFlags,
                     ULONG openMode, void* extended) {
  Trace("DosOpen %s flags %lx mode %lx", name, static_cast<unsigned long>(openFlags),
        static_cast<unsigned long>(openMode));
  Ready();
  (void)size;
  (void)attribute;
  if (extended != nullptr) return kInvalidParameter;
  if (openFlags != 0x0001) return kInvalidParameter;  // this runner opens existing files only
  ULONG access = openMode & 0x7, share = openMode & 0x70;
  if (access > 2 || share < 0x10 || share > 0x40 || (openMode & ~0x60F7u) != 0) return kInvalidParameter;
  std::string path = HostPath(name);
  struct stat status;
  if (path.empty() || stat(path.c_str(), &status) != 0) return kFileNotFound;
  if (S_ISDIR(status.st_mode)) return kAccessDenied;
  if (access != 0 && (Attribute(path, status) & 0x01) != 0) return kAccessDenied;
  if (HeldElsewhere(path)) return kSharingViolation;
  Opening wanted{access, share};
  if (OpenInRun(status, &wanted)) return kSharingViolation;
  int slot = 0;
  while (slot < 64 && Files[slot] >= 0) ++slot;
  if (slot == 64) return 4;
  int fd = open(path.c_str(), access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR);
  if (fd < 0) return errno == EACCES ? kAccessDenied : kFileNotFound;
  Files[slot] = fd;
  Modes[slot] = wanted;
  *file = static_cast<ULONG>(slot + 3);
  *action = 1;  // FILE_EXISTED
  return kNoError;
}

int HostFile(ULONG file) {
  Ready();
  return file >= 3 && file < 67 ? Files[file - 3] : -1;
}

SYSTEM ULONG DosClose(ULONG file) {
  Trace("DosClose %lu", static_cast<unsigned long>(file));
  int fd = HostFile(file);
  if (fd < 0) return kInvalidHandle;
  close(fd);
  Files[file - 3] = -1;
  return kNoError;
}

SYSTEM ULONG DosQueryFileInfo(ULONG file, ULONG level, std::uint8_t* buffer, ULONG size) {
  Trace("DosQueryFileInfo %lu", static_cast<unsigned long>(file));
  if (file <= 2 && TheSettings.failStandardInfo != 0) return TheSettings.failStandardInfo;
  int fd = file <= 2 ? StandardFile(file) : HostFile(file);
  if (fd < 0) return kInvalidHandle;
  if (level != 1) return kInvalidLevel;
  if (size < 24) return kBufferOverflow;
  struct stat status;
  if (fstat(fd, &status) != 0) return kAccessDenied;
  FileStatus(buffer, status, 0x20, Birth(fd, "", AT_EMPTY_PATH));
  return kNoError;
}

SYSTEM ULONG DosDelete(const char* name) {
  Trace("DosDelete %s", name);
  std::string path = HostPath(name);
  struct stat status;
  if (path.empty() || lstat(path.c_str(), &status) != 0) return kFileNotFound;
  if (S_ISDIR(status.st_mode) || (Attribute(path, status) & 0x01) != 0) return kAccessDenied;
  if (HeldElsewhere(path)) return kSharingViolation;
  if (OpenInRun(status, nullptr)) return kSharingViolation;  // OS/2 never deletes an open file
  if (!TheSettings.denyDelete.empty() && TheSettings.denyDelete == name) return TheSettings.denyDeleteError;
  if (unlink(path.c_str()) != 0) return kAccessDenied;
  static int deletions = 0;
  if (++deletions == TheSettings.breakAtDelete) RaiseSignal(TheSettings.breakAtDeleteSignal);
  return kNoError;
}

SYSTEM ULONG DosQueryCurrentDisk(ULONG* disk, ULONG* logical) {
  Trace("DosQueryCurrentDisk");
  *disk = 3;
  *logical = 1u << 2;
  return kNoError;
}

SYSTEM ULONG DosQueryCurrentDir(ULONG disk, char* buffer, ULONG* length) {
  Trace("DosQueryCurrentDir %lu", static_cast<unsigned long>(disk));
  if (disk != 0 && disk != 3) return kInvalidDrive;
  char here[4096];
  if (getcwd(here, sizeof here) == nullptr) return kPathNotFound;
  std::string relative = here;
  relative = relative.size() > TheSettings.root.size() ? relative.substr(TheSettings.root.size() + 1) : "";
  for (char& c : relative) c = c == '/' ? '\\' : c;
  if (*length < relative.size() + 1) {
    *length = static_cast<ULONG>(relative.size() + 1);
    return kBufferOverflow;
  }
  std::memcpy(buffer, relative.c_str(), relative.size() + 1);
  *length = static_cast<ULONG>(relative.size() + 1);
  return kNoError;
}
