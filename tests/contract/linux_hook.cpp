// The contract suite's hook for the POSIX host system: each case's files
// on real files, in a fresh directory that becomes the current one, with
// the host layer started once as the process entry starts it. A file in
// use is locked by another process; the run's own output is a link to the
// file that stands as standard input since the start; a read-only medium
// is a tmpfs remounted read-only (root only).
#include <ctime>
#include <memory>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/systems/linux/freshness.h"
#include "platform/systems/linux/process.h"
#include "platform/systems/linux/watch.h"
#include "tests/contract/contract.h"
#include "tests/support/e2e_support.h"

namespace contract {
namespace {

std::unique_ptr<e2e::TempDir> OwnDirectory;  // holds the file behind standard input
std::unique_ptr<e2e::TempDir> Directory;
std::string Mounted;  // the read-only medium's mount point, if any
std::vector<std::unique_ptr<e2e::LockHolder>> Holders;
char Previous[4096];

time_t LocalTime(const When& when) {
  struct tm fields {};
  fields.tm_year = when.year - 1900;
  fields.tm_mon = when.month - 1;
  fields.tm_mday = when.day;
  fields.tm_hour = when.hour;
  fields.tm_min = when.minute;
  fields.tm_sec = when.second;
  fields.tm_isdst = -1;
  return mktime(&fields);
}

std::string OwnFile() { return *OwnDirectory / "own.log"; }

// Makes one file in place; gives why it could not.
std::string MakeOne(const std::string& place, const File& file) {
  std::string path = place + "/" + file.name;
  switch (file.kind) {
    case Kind::kDirectory:
      if (mkdir(path.c_str(), 0755) != 0) return "cannot make a directory";
      return "";
    case Kind::kOwnOutput:
      if (link(OwnFile().c_str(), path.c_str()) != 0) return "cannot link the file behind standard input";
      e2e::SetTime(path, LocalTime(file.written));
      return "";
    case Kind::kOnFailingMedium:
      return "no medium here fails at a deletion (the fault suite makes unlink fail with EIO)";
    default:
      break;
  }
  e2e::MakeFile(path, LocalTime(file.written), std::string(file.size, 'x'));
  if (file.kind == Kind::kReadOnly && chmod(path.c_str(), 0444) != 0) return "cannot clear the write bit";
  if (file.kind == Kind::kInUse) {
    Holders.push_back(std::make_unique<e2e::LockHolder>(std::vector<std::string>{path}, e2e::LockHolder::Kind::Flock));
    if (!Holders.back()->holding()) return "another process could not lock the file";
  }
  return "";
}

}  // namespace

void StartSystem() {
  e2e::UseTestTimeZone();
  OwnDirectory = std::make_unique<e2e::TempDir>();
  int own = open(OwnFile().c_str(), O_RDWR | O_CREAT, 0644);
  if (own >= 0 && own != STDIN_FILENO) {
    dup2(own, STDIN_FILENO);
    close(own);
  }
  static char program[] = "contract_tests";
  static char* argv[] = {program, nullptr};
  HostStart(1, argv);
}

std::string MakeDirectory(const std::vector<File>& files) {
  if (getcwd(Previous, sizeof Previous) == nullptr) return "no current directory";
  Directory = std::make_unique<e2e::TempDir>();
  std::string place = Directory->path();
  bool readOnlyMedium = false;
  for (const File& file : files) readOnlyMedium = readOnlyMedium || file.kind == Kind::kOnReadOnlyMedium;
  if (readOnlyMedium) {
    place = *Directory / "medium";
    if (mkdir(place.c_str(), 0755) != 0 || mount("tmpfs", place.c_str(), "tmpfs", 0, "size=1m") != 0) {
      return "cannot mount a tmpfs here (needs root)";
    }
    Mounted = place;
  }
  std::string why;
  for (const File& file : files) {
    if (why.empty()) why = MakeOne(place, file);
  }
  if (readOnlyMedium && why.empty() &&
      mount(nullptr, place.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
    why = "cannot remount the tmpfs read-only";
  }
  if (chdir(place.c_str()) != 0) return "cannot enter the directory";
  // Each case sweeps its own directory: a watch of the last one says
  // nothing of it; a lock taken is seen once the host's copy of the
  // kernel's lock list is no longer trusted.
  WatchStop();
  if (!Holders.empty()) usleep(static_cast<useconds_t>(2 * kTrustNs / 1000));
  return why;
}

void RemoveDirectory() {
  Holders.clear();
  if (chdir(Previous) != 0) return;
  if (!Mounted.empty()) umount2(Mounted.c_str(), MNT_DETACH);
  Mounted.clear();
  Directory.reset();
}

}  // namespace contract
