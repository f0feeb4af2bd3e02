// How long the host trusts what it has looked at: the kernel's lock list
// for 10 ms, and never across a key read; a file's look only while no other
// call of the kernel has followed it (kernel.h). The clock is the fine
// monotonic one: a coarse clock's tick alone is several milliseconds.
#include <ctime>

#include "platform/systems/posix/freshness.h"
#include "platform/systems/posix/kernel.h"

namespace {

unsigned KeyReads = 0;

}  // namespace

Moment Now() {
  Moment now{};
  kernel::ClockTime(now.at);
  now.keyReads = KeyReadCount();
  return now;
}

bool Fresh(const Moment& then) {
  Moment now = Now();
  long age = (now.at.tv_sec - then.at.tv_sec) * 1'000'000'000L + (now.at.tv_nsec - then.at.tv_nsec);
  return then.keyReads == now.keyReads && age <= kTrustNs;
}

void NoteKeyRead() { ++KeyReads; }

unsigned KeyReadCount() { return KeyReads; }
