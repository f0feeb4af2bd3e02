// The date and the time of day, local. The time of day is the local time
// read once and carried on by the performance counter, so the stopwatch's
// readings are fine and never run backwards within a run.
#include "platform/systems/win32/win32.h"
#include "platform/platform.h"

namespace {

bool Started = false;
LARGE_INTEGER Frequency;
LARGE_INTEGER StartCount;
std::uint64_t StartMilliseconds = 0;  // of the day

}  // namespace

DateReading ReadDate() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return {now.wYear, static_cast<std::uint8_t>(now.wMonth), static_cast<std::uint8_t>(now.wDay),
          static_cast<std::uint8_t>(now.wDayOfWeek)};
}

ClockReading ReadClock() {
  if (!Started) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    QueryPerformanceFrequency(&Frequency);
    QueryPerformanceCounter(&StartCount);
    StartMilliseconds = ((now.wHour * 60u + now.wMinute) * 60u + now.wSecond) * 1000u + now.wMilliseconds;
    Started = true;
  }
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  std::uint64_t ticks = static_cast<std::uint64_t>(count.QuadPart - StartCount.QuadPart);
  std::uint64_t frequency = Frequency.QuadPart > 0 ? static_cast<std::uint64_t>(Frequency.QuadPart) : 1;
  std::uint64_t elapsed = ticks / frequency * 1000u + ticks % frequency * 1000u / frequency;
  std::uint64_t ms = (StartMilliseconds + elapsed) % (24u * 3600u * 1000u);
  return {static_cast<std::uint8_t>(ms / 3600000u), static_cast<std::uint8_t>(ms / 60000u % 60u),
          static_cast<std::uint8_t>(ms / 1000u % 60u), static_cast<std::uint8_t>(ms / 10u % 100u)};
}
