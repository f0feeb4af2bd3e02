// The local date and time of day from the C++ standard library.
#include <ctime>

#include "platform/platform.h"

namespace {

std::tm Now() {
  std::time_t now = std::time(nullptr);
  std::tm fields{};
  if (std::tm* local = std::localtime(&now)) fields = *local;
  return fields;
}

}  // namespace

DateReading ReadDate() {
  std::tm now = Now();
  return {static_cast<std::uint16_t>(now.tm_year + 1900), static_cast<std::uint8_t>(now.tm_mon + 1),
          static_cast<std::uint8_t>(now.tm_mday), static_cast<std::uint8_t>(now.tm_wday)};
}

ClockReading ReadClock() {
  std::tm now = Now();
  return {static_cast<std::uint8_t>(now.tm_hour), static_cast<std::uint8_t>(now.tm_min),
          static_cast<std::uint8_t>(now.tm_sec), 0};
}
