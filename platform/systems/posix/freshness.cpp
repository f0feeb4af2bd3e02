// How long the host trusts what it has looked at (an entry's lstat, the
// kernel's lock list): 10 ms, and never across a key read. The clock is the
// fine monotonic one: a coarse clock's tick alone is several milliseconds.
#include <ctime>

#include "platform/systems/posix/host.h"

Moment Now() {
  Moment now{};
  clock_gettime(CLOCK_MONOTONIC, &now.at);
  now.keyReads = KeyReadCount();
  return now;
}

bool Fresh(const Moment& then) {
  Moment now = Now();
  long age = (now.at.tv_sec - then.at.tv_sec) * 1'000'000'000L + (now.at.tv_nsec - then.at.tv_nsec);
  return then.keyReads == now.keyReads && age <= kTrustNs;
}
