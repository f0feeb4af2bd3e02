// The OS/2 persona, the same on every system it runs on.
#include "platform/personas/os2.h"

#include <cstring>

#include "platform/platform.h"

namespace {

// The parameters as the host delivered them: an empty one stays a
// parameter (and asks for the usage text), for a mask left empty by the
// shell must never widen a run to every file.
char** Parameters = nullptr;
int ParameterCount = 0;

}  // namespace

const char* ProgramName() { return "agecut-os2"; }

bool BreakIsDeferred() { return false; }
bool SearchHeldUntilEnd() { return true; }

ShortString PlatformTag() { return "|15[OS/2 32bit]"; }
std::uint8_t SearchMask() { return 0x37; }

void TakeArgumentVector(int count, char** texts) {
  Parameters = texts;
  ParameterCount = count;
  for (int i = 0; i < count; ++i) {
    // A parameter is a text of at most 255 characters; cut, a longer one
    // would be another request (a mask that matches another name).
    if (std::strlen(texts[i]) > static_cast<size_t>(kShortStringCapacity)) {
      RefuseCommandLine("agecut-os2: a parameter is longer than the 255 characters agecut can hold");
    }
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
