// agecut-os2 on the host: each host parameter is one parameter.
#include <sys/mman.h>

#include "platform/host/host.h"
#include "platform/platform.h"

namespace {

// The process's own argument vector, the empty parameters squeezed out.
char** Parameters = nullptr;
int ParameterCount = 0;

}  // namespace

const bool kBreakIsDeferred = false;
const bool kSearchHeldUntilEnd = true;

ShortString PlatformTag() { return "|15[OS/2 32bit]"; }
std::uint8_t SearchMask() { return 0x37; }

void HostTakeParameters(int argc, char** argv) {
  Parameters = argv + 1;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '\0') Parameters[ParameterCount++] = argv[i];
  }
}

int ArgCount() { return ParameterCount; }

ShortString ArgText(int index) {
  if (index < 1 || index > ParameterCount) return {};
  return ShortString(Parameters[index - 1]);
}

// The argument vector has no fixed bound, so the storage is sized by the
// parameters this run was given: pages taken from the system at the first
// call, the way a DOS program owns the memory of its segment, and held
// until the process ends. Without them the workspace is empty.
std::uint32_t* ParameterWorkspace(std::int32_t& words) {
  static std::uint32_t* pages = nullptr;
  static std::int32_t length = 0;
  static bool asked = false;
  if (!asked && ParameterCount > 0) {
    asked = true;
    size_t count = static_cast<size_t>(ParameterCount) * kWorkspaceWordsPerParameter;
    void* taken = mmap(nullptr, count * sizeof(std::uint32_t), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                       -1, 0);
    if (taken != MAP_FAILED) {
      pages = static_cast<std::uint32_t*>(taken);
      length = static_cast<std::int32_t>(count);
    }
  }
  words = length;
  return pages;
}
