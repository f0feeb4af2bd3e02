// File systems of several kinds (tests/support/file_system.sh), mounted for
// one test inside a temporary directory and unmounted when the test is done.
// Mounting needs root (and loop devices for btrfs, xfs and exfat-fuse, FUSE
// for fusefat and exfat-fuse); where it fails, mounted() is false and why()
// says so, so the test can be skipped.
#pragma once

#include <string>

#include "tests/support/e2e_support.h"

namespace e2e {

class Mount {
 public:
  enum class Kind { Btrfs, Xfs, Tmpfs, Overlay, Fusefat, ExfatFuse };
  explicit Mount(Kind kind);
  ~Mount();
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  // The directory to work in, on the mounted file system.
  const std::string& path() const { return path_; }
  static const char* Name(Kind kind);

 private:
  TempDir base_;
  std::string path_, why_;
  bool attached_ = false;  // the mount itself is in place
  bool mounted_ = false;   // ... and everything the kind needs
};

}  // namespace e2e
