// The Windows persona, the same on every system it runs on.
#include "platform/personas/windows.h"

#include <cstring>

#include "platform/personas/argument_vector.h"
#include "platform/personas/windows_command_line.h"
#include "platform/personas/windows_wildcards.h"
#include "platform/platform.h"

namespace {

// The split never writes more bytes than the line holds, ending NULs included, because each NUL is
// paid for by a separator or by the closing quote of the program's name.
char LineTexts[kWindowsCommandLineCapacity + 1];
char* LineParameters[kWindowsParameterCapacity];

}  // namespace

const char* ProgramName() { return "agecut"; }

bool BreakIsDeferred() { return true; }
bool SearchHeldUntilEnd() { return true; }

ShortString PlatformTag() { return "|15[Windows 64bit]"; }
// The read-only, hidden, system, directory and archive bits (01h + 02h + 04h + 10h + 20h); of the
// entry attributes only the volume bit, 08h, is left out.
std::uint8_t SearchMask() { return 0x37; }
bool NameMatchesMask(const ShortString& mask, const ShortString& name) { return WindowsWildcardsMatch(mask, name); }

// Each parameter as delivered, an empty one kept.
void TakeArgumentVector(int count, char** texts) {
  KeepArgumentVector(count, texts, "agecut: a parameter is longer than the 255 characters agecut can hold");
}

void TakeCommandLine(const char* line) {
  // This must come before the split, which limits the number of parameters but not the bytes it
  // writes into LineTexts.
  if (std::strlen(line) > static_cast<size_t>(kWindowsCommandLineCapacity)) {
    RefuseCommandLine("agecut: the command line is longer than Windows hands a program");
  }
  int count = SplitWindowsCommandLine(line, LineTexts, LineParameters, kWindowsParameterCapacity);
  if (count < 0) RefuseCommandLine("agecut: the command line has more parameters than agecut takes");
  TakeArgumentVector(count, LineParameters);
}

int ArgCount() { return KeptArgumentCount(); }

ShortString ArgText(int index) { return KeptArgument(index); }

// Static storage for every parameter a command line can hold.
std::uint32_t* ParameterWorkspace(std::int32_t& words) {
  static std::uint32_t storage[kWindowsParameterCapacity * kWorkspaceWordsPerParameter];
  // The full capacity, 16384 x 4 = 65,536 words, whatever ArgCount gives, so the length is the
  // same on every call.
  words = kWindowsParameterCapacity * kWorkspaceWordsPerParameter;
  return storage;
}
