// agecut-os2 on the host: each host parameter is one parameter.
#include <cstring>

#include "platform/host/host.h"
#include "platform/platform.h"

namespace {

// The process's own argument vector, the empty parameters squeezed out.
char** Parameters = nullptr;
int ParameterCount = 0;

}  // namespace

bool BreakIsDeferred() { return false; }
bool SearchHeldUntilEnd() { return true; }

ShortString PlatformTag() { return "|15[OS/2 32bit]"; }
std::uint8_t SearchMask() { return 0x37; }

void HostTakeParameters(int argc, char** argv) {
  Parameters = argv + 1;
  for (int i = 1; i < argc; ++i) {
    // A parameter is a text of at most 255 characters; cut, a longer one
    // would be another request (a mask that matches another name).
    if (std::strlen(argv[i]) > static_cast<size_t>(kShortStringCapacity)) {
      RefuseCommandLine("agecut-os2: a parameter is longer than the 255 characters agecut can hold");
    }
    if (argv[i][0] != '\0') Parameters[ParameterCount++] = argv[i];
  }
}

int ArgCount() { return ParameterCount; }

ShortString ArgText(int index) {
  if (index < 1 || index > ParameterCount) return {};
  return ShortString(Parameters[index - 1]);
}

// Static storage for as many parameters as a host argument vector of the
// usual size (2 MiB) can hold; only the pages a run writes take memory. A
// run with more parameters gets none, and its masks are compared one by one.
std::uint32_t* ParameterWorkspace(std::int32_t& words) {
  constexpr std::int32_t kParameters = 262144;
  static std::uint32_t storage[kParameters * kWorkspaceWordsPerParameter];
  words = ParameterCount <= kParameters ? kParameters * kWorkspaceWordsPerParameter : 0;
  return words > 0 ? storage : nullptr;
}
