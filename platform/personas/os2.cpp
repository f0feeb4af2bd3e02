// The OS/2 persona, the same on every system it runs on.
#include "platform/personas/os2.h"

#include "platform/personas/argument_vector.h"
#include "platform/personas/wildcards.h"
#include "platform/platform.h"

namespace {

// The parameters of a command line, each ended by a NUL, and where each
// begins.
char LineTexts[kCommandLineCapacity + 1];
char* LineParameters[kCommandLineParameterCapacity];

}  // namespace

const char* ProgramName() { return "agecut-os2"; }

bool BreakIsDeferred() { return false; }
bool SearchHeldUntilEnd() { return true; }

ShortString PlatformTag() { return "|15[OS/2 32bit]"; }
std::uint8_t SearchMask() { return 0x37; }
bool NameMatchesMask(const ShortString& mask, const ShortString& name) {
  return RunningWildcardsMatch(mask, name);
}

// Each parameter as delivered, an empty one kept.
void TakeArgumentVector(int count, char** texts) {
  KeepArgumentVector(count, texts, "agecut-os2: a parameter is longer than the 255 characters agecut can hold");
}

void TakeCommandLine(const char* line) {
  int length = 0;
  while (line[length] != '\0') {
    if (length == kCommandLineCapacity) {
      RefuseCommandLine("agecut-os2: the command line is longer than the 32768 characters agecut takes");
    }
    ++length;
  }
  // Each parameter is at most as long as the stretch of line it came from,
  // and at least one separator follows it, so the texts fit the buffer.
  int count = 0;
  int written = 0;
  int i = 0;
  while (i < length) {
    auto c = static_cast<unsigned char>(line[i]);
    if (c <= 0x20) {
      ++i;
      continue;
    }
    LineParameters[count++] = LineTexts + written;
    bool quoted = false;
    for (; i < length; ++i) {
      c = static_cast<unsigned char>(line[i]);
      if (c == '"') {
        quoted = !quoted;
      } else if (c <= 0x20 && !quoted) {
        break;
      } else {
        LineTexts[written++] = line[i];
      }
    }
    // A pair of quotes with nothing around it gives no parameter.
    if (LineTexts + written == LineParameters[count - 1]) {
      --count;
      continue;
    }
    LineTexts[written++] = '\0';
  }
  TakeArgumentVector(count, LineParameters);
}

int ArgCount() { return KeptArgumentCount(); }

ShortString ArgText(int index) { return KeptArgument(index); }

// Static storage for as many parameters as a host argument vector of the
// usual size (2 MiB) can hold; only the pages a run writes take memory. A
// run with more parameters gets none, and its masks are compared one by one.
std::uint32_t* ParameterWorkspace(std::int32_t& words) {
  constexpr std::int32_t kParameters = 262144;
  static std::uint32_t storage[kParameters * kWorkspaceWordsPerParameter];
  words = KeptArgumentCount() <= kParameters ? kParameters * kWorkspaceWordsPerParameter : 0;
  return words > 0 ? storage : nullptr;
}
