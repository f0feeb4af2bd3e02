// agecut-dos on the host: the parameters form a DOS command tail.
#include <cstdlib>

#include <unistd.h>

#include "platform/host/host.h"
#include "platform/platform.h"

namespace {

// The command tail: the host parameters joined by single blanks, at most
// 127 characters, as a program segment prefix holds it.
constexpr int kTailCapacity = 127;
char Tail[kTailCapacity];
int TailLength = 0;

// A tail holds at most 64 parameters: one character each, with a blank
// between them.
constexpr int kMostParameters = (kTailCapacity + 1) / 2;
std::uint32_t Workspace[kMostParameters * kWorkspaceWordsPerParameter];

// DOS never hands a program more than its tail holds, so a longer line is
// refused whole: cut, it could ask for another age or lose a /P.
[[noreturn]] void RefuseLongCommandLine() {
  static const char message[] =
      "agecut-dos: the parameters are longer than the 127 characters a DOS command line holds; nothing was done\n";
  ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
  (void)ignored;
  std::exit(kCommandLineTooLongExit);
}

void AppendToTail(char c) {
  if (TailLength == kTailCapacity) RefuseLongCommandLine();
  Tail[TailLength++] = c;
}

bool Separates(char c) { return static_cast<unsigned char>(c) <= 32; }

// Finds parameter index (from 1): the runs of characters above 32, no
// quoting. Gives false when there are fewer parameters.
bool FindParameter(int index, int& start, int& end) {
  int position = 0;
  for (int found = 0; position < TailLength;) {
    while (position < TailLength && Separates(Tail[position])) ++position;
    if (position == TailLength) break;
    start = position;
    while (position < TailLength && !Separates(Tail[position])) ++position;
    end = position;
    if (++found == index) return true;
  }
  return false;
}

}  // namespace

const bool kBreakIsDeferred = true;
const bool kSearchHeldUntilEnd = false;

ShortString PlatformTag() { return "|15[DOS 16bit]"; }
std::uint8_t SearchMask() { return 0x3F; }

void HostTakeParameters(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (i > 1) AppendToTail(' ');
    for (const char* c = argv[i]; *c != '\0'; ++c) AppendToTail(*c);
  }
}

int ArgCount() {
  int count = 0;
  int start = 0, end = 0;
  while (FindParameter(count + 1, start, end)) ++count;
  return count;
}

ShortString ArgText(int index) {
  int start = 0, end = 0;
  if (index < 1 || !FindParameter(index, start, end)) return {};
  return ShortString::FromBytes(Tail + start, end - start);
}

std::uint32_t* ParameterWorkspace(std::int32_t& words) {
  words = static_cast<std::int32_t>(sizeof Workspace / sizeof Workspace[0]);
  return Workspace;
}
