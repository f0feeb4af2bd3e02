// The host's own local-time arithmetic against the C library.
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <ftw.h>
#include <gtest/gtest.h>

#include "platform/systems/linux/local_time.h"
#include "tests/support/e2e_support.h"

namespace {

// Compares every instant's fields with localtime_r's, in the order given,
// with a cache of the zone's own (as a run has: one zone throughout).
void ExpectAgreement(const std::string& zone, const std::vector<time_t>& instants) {
  setenv("TZ", zone.c_str(), 1);
  tzset();
  OffsetCache cache;
  for (time_t t : instants) {
    struct tm expected {};
    if (localtime_r(&t, &expected) == nullptr) continue;
    HostLocalTime got = LocalFields(t, cache);
    ASSERT_EQ(got.year, expected.tm_year + 1900) << zone << " " << t;
    ASSERT_EQ(got.month, expected.tm_mon + 1) << zone << " " << t;
    ASSERT_EQ(got.day, expected.tm_mday) << zone << " " << t;
    ASSERT_EQ(got.hour, expected.tm_hour) << zone << " " << t;
    ASSERT_EQ(got.minute, expected.tm_min) << zone << " " << t;
    ASSERT_EQ(got.second, expected.tm_sec) << zone << " " << t;
    ASSERT_EQ(got.weekday, expected.tm_wday) << zone << " " << t;
  }
}

time_t StartOfMonth(int year, int month) {
  struct tm day {};
  day.tm_year = year - 1900;
  day.tm_mon = month - 1;
  day.tm_mday = 1;
  day.tm_isdst = -1;
  return mktime(&day);
}

// Across the summer-time changes, far from 1970 on both sides, and in zones
// with half-hour offsets.
TEST(HostLocalTime, AgreesWithTheCLibrary) {
  for (const char* zone : {e2e::kTimeZone, "UTC0", "<+0530>-5:30", "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0"}) {
    setenv("TZ", zone, 1);
    tzset();
    std::vector<time_t> instants;
    for (int year : {1901, 1969, 1970, 1975, 1999, 2000, 2026, 2038, 2100, 2107, 2200}) {
      for (int month = 1; month <= 12; ++month) {
        time_t start = StartOfMonth(year, month);
        // Every 7 minutes through the month's first two days and its last
        // week, where the changes fall.
        for (time_t t = start - 86400 * 8; t < start + 86400 * 2; t += 420) instants.push_back(t);
      }
    }
    ExpectAgreement(zone, instants);
  }
  e2e::UseTestTimeZone();
}

std::vector<std::string> ZoneFiles;

int NoteZone(const char* path, const struct stat*, int type, struct FTW*) {
  if (type == FTW_F) ZoneFiles.push_back(path);
  return 0;
}

// Every zone of the system's database, those that count leap seconds
// ("right/") included: the last seconds of days around leap seconds and
// around today, the weeks of the summer-time changes, and instants spread
// over 1970-2100.
TEST(HostLocalTime, AgreesInEveryZoneOfTheDatabase) {
  ZoneFiles.clear();
  nftw("/usr/share/zoneinfo", NoteZone, 16, FTW_PHYS);
  if (ZoneFiles.size() < 100) GTEST_SKIP() << "no time-zone database in /usr/share/zoneinfo";
  int zones = 0;
  for (const std::string& path : ZoneFiles) {
    if (path.find(".tab") != std::string::npos || path.find("/posixrules") != std::string::npos) continue;
    std::string zone = ":" + path;
    setenv("TZ", zone.c_str(), 1);
    tzset();
    std::vector<time_t> instants;
    for (time_t day : {StartOfMonth(2017, 1), StartOfMonth(2016, 7), StartOfMonth(1999, 1), StartOfMonth(2026, 12)}) {
      for (int d = -2; d <= 1; ++d) {
        time_t midnight = day + d * 86400;
        for (time_t t = midnight - 40; t < midnight + 5; ++t) instants.push_back(t);
        for (time_t t = midnight; t < midnight + 86400; t += 661) instants.push_back(t);
      }
    }
    for (int month : {3, 4, 10, 11}) {
      time_t start = StartOfMonth(2026, month);
      for (time_t t = start - 86400 * 8; t < start + 86400 * 8; t += 1861) instants.push_back(t);
    }
    unsigned long long seed = 88172645463325252ull;
    for (int i = 0; i < 200; ++i) {
      seed ^= seed << 13;
      seed ^= seed >> 7;
      seed ^= seed << 17;
      instants.push_back(static_cast<time_t>(seed % 4102444800ull));  // up to 2100
    }
    ExpectAgreement(zone, instants);
    if (HasFatalFailure()) break;
    ++zones;
  }
  EXPECT_GT(zones, 100);
  e2e::UseTestTimeZone();
}

}  // namespace
