/*
 * Runs the file-system script through the shell to mount one kind on a temporary directory, takes
 * the first line it prints as the path to work in, and runs it again to unmount.
 */
#include "tests/e2e/mounts.h"

#include <cstdio>
#include <cstdlib>

namespace e2e {

const char* Mount::Name(Kind kind) {
  switch (kind) {
    case Kind::Btrfs: return "btrfs";
    case Kind::Xfs: return "xfs";
    case Kind::Tmpfs: return "tmpfs";
    case Kind::Overlay: return "overlay";
    case Kind::Fusefat: return "fusefat";
    case Kind::ExfatFuse: return "exfat-fuse";
  }
  return "?";
}

Mount::Mount(Kind kind) {
  std::string command = std::string("'" AGECUT_FILE_SYSTEM_SCRIPT "' mount ") + Name(kind) + " '" + base_.path() + "'";
  FILE* script = popen(command.c_str(), "r");
  char line[4096] = {};
  bool read = script != nullptr && std::fgets(line, sizeof line, script) != nullptr;
  int status = script != nullptr ? pclose(script) : -1;
  attached_ = true;  // whatever happened, unmount what may be there
  // A printed path is not enough: the script must also exit with 0.
  if (!read || status != 0) {
    why_ = std::string(Name(kind)) + " cannot be mounted here";
    return;
  }
  path_ = line;
  if (!path_.empty() && path_.back() == '\n') path_.pop_back();
  mounted_ = true;
}

// This body runs before base_ is destroyed, so the unmount comes before the directory's own
// cleanup.
Mount::~Mount() {
  if (attached_) {
    std::string command = "'" AGECUT_FILE_SYSTEM_SCRIPT "' unmount '" + base_.path() + "'";
    MachineCan(command);
  }
}

}  // namespace e2e
