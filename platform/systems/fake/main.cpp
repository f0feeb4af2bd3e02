// The fake system's process entry, for a deliverable of it with a real
// persona (the unit tests link the system without it and drive runs
// themselves): the parameters handed to the persona, one run, and what it
// wrote printed afterwards, since the fake's console is only a record.
#include <cstdio>
#include <cstdlib>

#include "platform/personas/persona.h"
#include "platform/program.h"
#include "platform/systems/fake/fake_platform.h"

void fake::Misuse(const char* what) {
  std::fprintf(stderr, "fake system misused: %s\n", what);
  std::abort();
}

namespace {

int Count = 0;
char** Texts = nullptr;

void Run() {
  TakeArgumentVector(Count, Texts);
  RunProgram();
}

}  // namespace

int main(int argc, char** argv) {
  Count = argc - 1;
  Texts = argv + 1;
  int code = fake::RunToExit(Run);
  std::fputs(fake::Text().c_str(), stdout);
  return code;
}
