// Local time of day and date, exactly as localtime_r gives them, but without
// its cost for every file: the offset that gives the local fields by plain
// arithmetic is remembered for one hour of instants at a time, when it is
// the same at both ends of that hour (so no change to or from summer time,
// and no leap second, falls inside it). Each caller keeps its own cache, so
// the clock and the files do not push each other's hours out.
#include <ctime>

#include "platform/systems/linux/kernel.h"
#include "platform/systems/linux/local_time.h"

namespace {

HostLocalTime FieldsOf(long long local) {
  // Days since 1970-01-01 to a civil date (proleptic Gregorian).
  long long days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
  long long seconds = local - days * 86400;
  long long z = days + 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long dayOfEra = z - era * 146097;
  long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  long long shifted = (5 * dayOfYear + 2) / 153;
  HostLocalTime fields{};
  fields.day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
  fields.month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
  fields.year = static_cast<int>(yearOfEra + era * 400 + (fields.month <= 2 ? 1 : 0));
  fields.hour = static_cast<int>(seconds / 3600);
  fields.minute = static_cast<int>(seconds / 60 % 60);
  fields.second = static_cast<int>(seconds % 60);
  fields.weekday = static_cast<int>(((days + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
  return fields;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
long long DaysFromCivil(long long year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  long long era = (year >= 0 ? year : year - 399) / 400;
  long long yearOfEra = year - era * 400;
  long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// The offset that turns the instant into its local fields by plain
// arithmetic: the C library's fields read back as seconds, minus the
// instant. It differs from tm_gmtoff where the zone counts leap seconds
// (the "right/" zones), and cannot hold within a leap second.
bool ArithmeticOffset(time_t when, long& offset) {
  struct tm local {};
  if (!kernel::LocalTime(when, local) || local.tm_sec > 59) return false;
  long long seconds = DaysFromCivil(local.tm_year + 1900LL, local.tm_mon + 1, local.tm_mday) * 86400 +
                      local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  offset = static_cast<long>(seconds - when);
  return true;
}

}  // namespace

HostLocalTime LocalFields(time_t when, OffsetCache& cache) {
  long long hour = when >= 0 ? when / 3600 : (when - 3599) / 3600;
  for (int slot = 0; slot < OffsetCache::kSlots; ++slot) {
    if (cache.hour[slot] == hour) return FieldsOf(static_cast<long long>(when) + cache.offset[slot]);
  }
  struct tm local {};
  if (!kernel::LocalTime(when, local)) {
    // Beyond what the C library can convert: the far side of its range.
    return when > 0 ? HostLocalTime{kYearAhead, 12, 31, 23, 59, 59, 0} : HostLocalTime{kYearBehind, 1, 1, 0, 0, 0, 0};
  }
  long first = 0, last = 0;
  time_t start = static_cast<time_t>(hour * 3600), end = start + 3599;
  if (ArithmeticOffset(start, first) && ArithmeticOffset(end, last) && first == last) {
    cache.hour[cache.next] = hour;
    cache.offset[cache.next] = first;
    cache.next = (cache.next + 1) % OffsetCache::kSlots;
  }
  return HostLocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                       local.tm_min,         local.tm_sec,     local.tm_wday};
}
