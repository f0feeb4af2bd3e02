// The swept directory's file system, asked once: the lock list, the
// access check and the watch each decide by its kind, and the directory
// does not change during a run.
#include <sys/vfs.h>

#include "platform/systems/posix/file_system.h"
#include "platform/systems/posix/kernel.h"

namespace {

bool Asked = false;
unsigned long Type = 0;

}  // namespace

unsigned long DirectoryFileSystem() {
  if (!Asked) {
    Asked = true;
    struct statfs directory {};
    if (kernel::FileSystemStatus(".", directory) == 0) Type = static_cast<unsigned long>(directory.f_type);
  }
  return Type;
}
