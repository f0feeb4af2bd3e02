// The host's own local-time arithmetic against the C library.
#include <cstdlib>
#include <ctime>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "tests/support/e2e_support.h"

namespace {

// The host's own local-time arithmetic against the C library, across the
// summer-time changes, far from 1970 on both sides, and in zones with
// half-hour offsets.
TEST(HostLocalTime, AgreesWithTheCLibrary) {
  for (const char* zone : {e2e::kTimeZone, "UTC0", "<+0530>-5:30", "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0"}) {
    setenv("TZ", zone, 1);
    tzset();
    std::vector<time_t> instants;
    for (int year : {1901, 1969, 1970, 1975, 1999, 2000, 2026, 2038, 2100, 2107, 2200}) {
      for (int month = 1; month <= 12; ++month) {
        struct tm day {};
        day.tm_year = year - 1900;
        day.tm_mon = month - 1;
        day.tm_mday = 1;
        day.tm_isdst = -1;
        time_t start = mktime(&day);
        // Every 7 minutes through the month's first two days and its last
        // week, where the changes fall.
        for (time_t t = start - 86400 * 8; t < start + 86400 * 2; t += 420) instants.push_back(t);
      }
    }
    for (time_t t : instants) {
      struct tm expected {};
      localtime_r(&t, &expected);
      HostLocalTime got = HostLocalFields(t);
      ASSERT_EQ(got.year, expected.tm_year + 1900) << zone << " " << t;
      ASSERT_EQ(got.month, expected.tm_mon + 1) << zone << " " << t;
      ASSERT_EQ(got.day, expected.tm_mday) << zone << " " << t;
      ASSERT_EQ(got.hour, expected.tm_hour) << zone << " " << t;
      ASSERT_EQ(got.minute, expected.tm_min) << zone << " " << t;
      ASSERT_EQ(got.second, expected.tm_sec) << zone << " " << t;
      ASSERT_EQ(got.weekday, expected.tm_wday) << zone << " " << t;
    }
  }
  e2e::UseTestTimeZone();
}

}  // namespace
