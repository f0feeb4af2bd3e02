// How long a look is trusted, and what it must be the last of.
#pragma once

#include <ctime>

// What the host has looked at is trusted for a short while: up to 10 ms
// from the moment just before the look (the kernel's lock list likewise),
// and never across a key read (a prompt can last any time). Past that, it
// looks again before it deletes.
inline constexpr long kTrustNs = 10'000'000;
struct Moment {
  struct timespec at;
  unsigned keyReads;
};
Moment Now();
bool Fresh(const Moment& then);
// Whether then is still fresh at now, a moment after it.
bool FreshAt(const Moment& then, const Moment& now);
// Nanoseconds from one moment to a later one.
long NsBetween(const Moment& from, const Moment& to);
// Counted by WaitKey: how many keys have been asked for; a look is never
// trusted across one.
void NoteKeyRead();
unsigned KeyReadCount();
