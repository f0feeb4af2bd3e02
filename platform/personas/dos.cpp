// The DOS persona, the same for AGECUT.COM and for agecut-dos on the host.
#include "platform/personas/dos.h"

#include "platform/platform.h"

namespace {

// The command tail, as a program segment prefix holds it.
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

const char* ProgramName() { return "agecut-dos"; }

bool BreakIsDeferred() { return true; }
bool SearchHeldUntilEnd() { return false; }

ShortString PlatformTag() { return "|15[DOS 16bit]"; }
std::uint8_t SearchMask() { return 0x3F; }

void TakeCommandTail(const char* tail, int length) {
  TailLength = 0;
  for (int i = 0; i < length && i < kCommandTailCapacity; ++i) Tail[TailLength++] = tail[i];
}

// The host parameters joined by single blanks, as a DOS shell would pass
// them. A tail has no empty parameter, so an empty host parameter (a mask
// left empty by the shell) is refused: dropped, it would widen the run to
// every file.
void TakeArgumentVector(int count, char** texts) {
  TailLength = 0;
  for (int i = 0; i < count; ++i) {
    if (texts[i][0] == '\0') RefuseCommandLine("agecut-dos: an empty parameter cannot be passed on a DOS command line");
    if (i > 0) AppendToTail(' ');
    for (const char* c = texts[i]; *c != '\0'; ++c) AppendToTail(*c);
  }
}

int ArgCount() { return TailParameterCount(Tail, TailLength); }

ShortString ArgText(int index) { return TailParameter(Tail, TailLength, index); }

std::uint32_t* ParameterWorkspace(std::int32_t& words) {
  words = static_cast<std::int32_t>(sizeof Workspace / sizeof Workspace[0]);
  return Workspace;
}
