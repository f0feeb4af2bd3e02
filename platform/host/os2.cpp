// agecut-os2 on the host: each host parameter is one parameter.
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
