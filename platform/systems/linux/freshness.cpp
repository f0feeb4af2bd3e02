// How long the host trusts what it has looked at: the kernel's lock list
// for 10 ms, and never across a key read; a file's look only while no other
// call of the kernel has followed it (kernel.h). The clock is the fine
// monotonic one: a coarse clock's tick alone is several milliseconds.
#include <ctime>

#include "platform/systems/linux/freshness.h"
#include "platform/systems/linux/kernel.h"

namespace {

unsigned KeyReads = 0;

}  // namespace

Moment Now() {
  Moment now{};
  kernel::ClockTime(now.at);
  now.keyReads = KeyReadCount();
  return now;
}

long NsBetween(const Moment& from, const Moment& to) {
  return (to.at.tv_sec - from.at.tv_sec) * 1'000'000'000L + (to.at.tv_nsec - from.at.tv_nsec);
}

bool Fresh(const Moment& then) { return FreshAt(then, Now()); }

bool FreshAt(const Moment& then, const Moment& now) {
  return then.keyReads == now.keyReads && NsBetween(then, now) <= kTrustNs;
}

void NoteKeyRead() { ++KeyReads; }

unsigned KeyReadCount() { return KeyReads; }
