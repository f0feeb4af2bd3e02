// The parameters as the system delivered them, shared by the personas that
// take each one whole.
#include "platform/personas/argument_vector.h"

#include <cstring>

#include "platform/personas/persona.h"

namespace {

char** Parameters = nullptr;
int ParameterCount = 0;

}  // namespace

void KeepArgumentVector(int count, char** texts, const char* refusal) {
  Parameters = texts;
  ParameterCount = count;
  for (int i = 0; i < count; ++i) {
    if (std::strlen(texts[i]) > static_cast<size_t>(kShortStringCapacity)) RefuseCommandLine(refusal);
  }
}

int KeptArgumentCount() { return ParameterCount; }

ShortString KeptArgument(int index) {
  if (index < 1 || index > ParameterCount) return {};
  return ShortString(Parameters[index - 1]);
}
