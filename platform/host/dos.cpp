// agecut-dos on the host: the parameters form a DOS command tail.
#include "platform/command_tail.h"
#include "platform/host/host.h"
#include "platform/platform.h"

namespace {

// The command tail: the host parameters joined by single blanks, at most
// 127 characters, as a program segment prefix holds it.
char Tail[kCommandTailCapacity];
int TailLength = 0;

std::uint32_t Workspace[kTailParameterCapacity * kWorkspaceWordsPerParameter];

// DOS never hands a program more than its tail holds, so a longer line is
// refused whole: cut, it could ask for another age or lose a /P.
void AppendToTail(char c) {
  if (TailLength == kCommandTailCapacity) {
    RefuseCommandLine("agecut-dos: the parameters are longer than the 127 characters a DOS command line holds");
  }
  Tail[TailLength++] = c;
}

}  // namespace

bool BreakIsDeferred() { return true; }
bool SearchHeldUntilEnd() { return false; }

ShortString PlatformTag() { return "|15[DOS 16bit]"; }
std::uint8_t SearchMask() { return 0x3F; }

void HostTakeParameters(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (i > 1) AppendToTail(' ');
    for (const char* c = argv[i]; *c != '\0'; ++c) AppendToTail(*c);
  }
}

int ArgCount() { return TailParameterCount(Tail, TailLength); }

ShortString ArgText(int index) { return TailParameter(Tail, TailLength, index); }

std::uint32_t* ParameterWorkspace(std::int32_t& words) {
  words = static_cast<std::int32_t>(sizeof Workspace / sizeof Workspace[0]);
  return Workspace;
}
