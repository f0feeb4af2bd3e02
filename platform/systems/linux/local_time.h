// Local time without the C library's cost per instant.
#pragma once

#include <ctime>

// The local date and time of an instant in the time zone in force, as
// localtime_r gives them (weekday 0 for Sunday). An instant the C library
// cannot convert gives the last second of kYearAhead or the first of
// kYearBehind, by its sign, so that it is never taken for a date in range.
struct HostLocalTime {
  int year, month, day, hour, minute, second, weekday;
};
inline constexpr int kYearAhead = 2147483647;
inline constexpr int kYearBehind = -2147483647;

// The offsets from UTC of a few UTC hours, remembered by whoever converts
// instants that often share an hour (the clock, the files).
struct OffsetCache {
  static constexpr int kSlots = 4;
  long long hour[kSlots] = {-1, -1, -1, -1};  // the UTC hours the offsets hold for
  long offset[kSlots] = {};
  int next = 0;
};
HostLocalTime LocalFields(time_t when, OffsetCache& cache);
