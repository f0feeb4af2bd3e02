// The date and the time of day on the host: local time in the time zone in
// force (TZ), hundredths of a second truncated.
#include <ctime>

#include "platform/host/host.h"
#include "platform/platform.h"

namespace {

OffsetCache ClockHour;

}  // namespace

DateReading ReadDate() {
  HostLocalTime local = LocalFields(time(nullptr), ClockHour);
  return DateReading{static_cast<std::uint16_t>(local.year), static_cast<std::uint8_t>(local.month),
                     static_cast<std::uint8_t>(local.day), static_cast<std::uint8_t>(local.weekday)};
}

ClockReading ReadClock() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  HostLocalTime local = LocalFields(now.tv_sec, ClockHour);
  return ClockReading{static_cast<std::uint8_t>(local.hour), static_cast<std::uint8_t>(local.minute),
                      static_cast<std::uint8_t>(local.second), static_cast<std::uint8_t>(now.tv_nsec / 10'000'000)};
}
