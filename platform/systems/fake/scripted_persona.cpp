// The scripted persona of the unit tests: what the program claims to be
// (tag, search mask, rule of name masks, parameters and their working
// storage, the two rules the systems follow) is whatever the test set in
// fake::State. Kept apart from the fake system, which links with a real
// persona as well.
#include "platform/personas/persona.h"
#include "platform/personas/wildcards.h"
#include "platform/platform.h"
#include "platform/systems/fake/fake_platform.h"

using fake::Fake;

const char* ProgramName() { return "agecut-test"; }
bool BreakIsDeferred() { return Fake().breakDeferred; }
bool SearchHeldUntilEnd() { return Fake().searchHeld; }

void TakeArgumentVector(int count, char** texts) {
  Fake().args.assign(texts, texts + count);
}

int ArgCount() { return static_cast<int>(Fake().args.size()); }

ShortString ArgText(int index) {
  if (index < 1 || index > ArgCount()) return {};
  return ShortString(Fake().args[static_cast<size_t>(index - 1)].c_str());
}

std::uint32_t* ParameterWorkspace(std::int32_t& words) {
  fake::State& state = Fake();
  if (!state.workspaceGiven) {
    state.workspaceGiven = true;
    int length = state.workspaceWords >= 0 ? state.workspaceWords : kWorkspaceWordsPerParameter * ArgCount();
    state.workspace.assign(static_cast<size_t>(length), 0xA5A5A5A5u);
  }
  words = static_cast<std::int32_t>(state.workspace.size());
  return state.workspace.empty() ? nullptr : state.workspace.data();
}

ShortString PlatformTag() { return ShortString(Fake().tag.c_str()); }
std::uint8_t SearchMask() { return Fake().searchMask; }
bool NameMatchesMask(const ShortString& mask, const ShortString& name) {
  return Fake().dosMasks ? DosWildcardsMatch(mask, name) : RunningWildcardsMatch(mask, name);
}
