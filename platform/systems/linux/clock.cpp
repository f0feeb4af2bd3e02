// The date and the time of day on the host, in the time zone in force (TZ).
//
// The date is the local date at each reading. The time of day is the local
// time of the first reading advanced by the monotonic clock, so that it
// never jumps: a run across a change to or from summer time, or across a
// setting of the system clock, is timed by how long it really took, and one
// across midnight still reads as after midnight. Hundredths are truncated.
#include <cstdint>
#include <ctime>

#include "platform/systems/linux/kernel.h"
#include "platform/systems/linux/local_time.h"
#include "platform/platform.h"

namespace {

constexpr long long kNsPerSecond = 1'000'000'000;
constexpr long long kNsPerDay = 86'400 * kNsPerSecond;

OffsetCache ClockHour;

bool ClockStarted = false;
long long StartOfDayNs = 0;  // local time of day at the first reading
struct timespec StartMonotonic {};

long long Ns(const struct timespec& t) { return t.tv_sec * kNsPerSecond + t.tv_nsec; }

}  // namespace

DateReading ReadDate() {
  struct timespec now {};
  kernel::WallTime(now);
  HostLocalTime local = LocalFields(now.tv_sec, ClockHour);
  return DateReading{static_cast<std::uint16_t>(local.year), static_cast<std::uint8_t>(local.month),
                     static_cast<std::uint8_t>(local.day), static_cast<std::uint8_t>(local.weekday)};
}

ClockReading ReadClock() {
  struct timespec monotonic {};
  kernel::ClockTime(monotonic);
  if (!ClockStarted) {
    struct timespec now {};
    kernel::WallTime(now);
    HostLocalTime local = LocalFields(now.tv_sec, ClockHour);
    StartOfDayNs = (local.hour * 3600LL + local.minute * 60LL + local.second) * kNsPerSecond + now.tv_nsec;
    StartMonotonic = monotonic;
    ClockStarted = true;
  }
  long long ofDay = (StartOfDayNs + Ns(monotonic) - Ns(StartMonotonic)) % kNsPerDay;
  long long seconds = ofDay / kNsPerSecond;
  return ClockReading{static_cast<std::uint8_t>(seconds / 3600), static_cast<std::uint8_t>(seconds / 60 % 60),
                      static_cast<std::uint8_t>(seconds % 60),
                      static_cast<std::uint8_t>(ofDay % kNsPerSecond / 10'000'000)};
}
