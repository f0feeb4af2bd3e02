// Date strings, day numbers and ages, on the fake platform's date.
#include <chrono>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "calendar/calendar.h"
#include "platform/systems/fake/fake_platform.h"
#include "tests/support/texts.h"

namespace {

using texts::Bytes;

std::int32_t Age(const char* today, const char* file) {
  DaysBetween(today, file);
  return FileAge;
}

TEST(Calendar, TodayDateHasTheFullYear) {
  struct Case {
    DateReading date;
    const char* text;
  } cases[] = {
      {{2025, 6, 5, 4}, "06-05-2025"},  {{2000, 3, 15, 3}, "03-15-2000"}, {{2009, 12, 31, 4}, "12-31-2009"},
      {{1999, 12, 31, 5}, "12-31-1999"}, {{2100, 1, 1, 5}, "01-01-2100"},  {{2026, 10, 10, 6}, "10-10-2026"},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::Fake().date = c.date;
    EXPECT_EQ(Bytes(TodayDate()), c.text);
  }
}

TEST(Calendar, FileDateStringHasTheFullYear) {
  EXPECT_EQ(Bytes(FileDateString(1999, 7, 4)), "07-04-1999");
  EXPECT_EQ(Bytes(FileDateString(2003, 11, 20)), "11-20-2003");
  EXPECT_EQ(Bytes(FileDateString(1980, 1, 1)), "01-01-1980");
  EXPECT_EQ(Bytes(FileDateString(2100, 1, 1)), "01-01-2100");
  EXPECT_EQ(Bytes(FileDateString(2107, 12, 31)), "12-31-2107");
  // A stamp's bit fields allow month 0 and 15; nothing checks them.
  EXPECT_EQ(Bytes(FileDateString(1980, 0, 0)), "00-00-1980");
  EXPECT_EQ(Bytes(FileDateString(1980, 15, 31)), "15-31-1980");
}

// The kept texts are looked up by the whole date: dates that take turns,
// come back after a third, or differ in one field only each get their own.
TEST(Calendar, FileDateStringsOfDatesTakingTurnsStayApart) {
  struct Step {
    std::int32_t year, month, day;
    const char* text;
  };
  const Step steps[] = {
      {2026, 9, 16, "09-16-2026"}, {2026, 12, 25, "12-25-2026"}, {2026, 9, 16, "09-16-2026"},
      {2026, 12, 25, "12-25-2026"}, {2025, 12, 25, "12-25-2025"}, {2026, 9, 16, "09-16-2026"},
      {2026, 12, 25, "12-25-2026"}, {2026, 12, 24, "12-24-2026"}, {2026, 11, 25, "11-25-2026"},
      {2026, 11, 25, "11-25-2026"}, {2025, 12, 25, "12-25-2025"}, {2026, 12, 24, "12-24-2026"},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(Bytes(FileDateString(step.year, step.month, step.day)), step.text)
        << step.year << "-" << step.month << "-" << step.day;
  }
}

TEST(Calendar, DayNumberIsTheJulianDayNumber) {
  EXPECT_EQ(DayNumber(1, 1, 2000), 2451545);
  EXPECT_EQ(DayNumber(10, 15, 1582), 2299161);  // first day of the Gregorian calendar
  EXPECT_EQ(DayNumber(1, 1, 1980), 2444240);
  EXPECT_EQ(DayNumber(12, 31, 2107), 2490990);
}

// The formula's steps in floating point, each quotient truncated toward
// zero: what the day number was defined by.
double FloatingDayNumber(double m, double d, double y) {
  auto trunc = [](double x) { return static_cast<double>(static_cast<std::int64_t>(x)); };
  double a = trunc((m - 14) / 12);
  double s = (d - 32075) + trunc(((y + 4800) + a) * 1461 / 4);
  s = trunc(((m - 2) - a * 12) * 367 / 12) + s;
  return s - trunc(trunc(((y + 4900) + a) / 100) * 3 / 4);
}

// Every field a date string can give: month and day of two characters (-9
// to 99), every two-digit year with every month and day, and every year of
// four characters (-999 to 9999) with every month; the day only adds, so
// a few days stand for all there.
TEST(Calendar, WholeNumberDayNumberIsTheFloatingOne) {
  long compared = 0;
  for (std::int32_t m = -9; m <= 99; ++m) {
    for (std::int32_t y = -999; y <= 9999; ++y) {
      const bool everyDay = y >= 0 && y <= 99;
      for (std::int32_t d = -9; d <= 99; d += everyDay ? 1 : 27) {
        ASSERT_EQ(DayNumber(m, d, y), FloatingDayNumber(m, d, y)) << m << "-" << d << "-" << y;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 5000000);
}

TEST(Calendar, DaysBetweenAcrossCenturies) {
  struct Case {
    const char* first;
    const char* second;
    std::int32_t days;
  } cases[] = {
      {"01-10-2025", "05-05-1995", 10843},  {"01-01-2000", "12-31-1999", 1},   {"03-01-2000", "02-28-2000", 2},
      {"03-01-2100", "02-28-2100", 1},      {"12-31-1999", "01-01-1980", 7304}, {"01-01-2025", "01-01-2026", -365},
      {"06-15-2025", "06-01-2025", 14},     {"03-01-2024", "02-28-2024", 2},   {"12-22-2026", "12-22-2026", 0},
      {"01-01-2100", "12-31-2099", 1},      {"03-01-1900", "02-28-1900", 1},   {"12-31-2107", "01-01-1980", 46750},
  };
  for (const Case& c : cases) EXPECT_EQ(Age(c.first, c.second), c.days) << c.first << " - " << c.second;
}

// The calendar keeps its last texts and difference; a call that changes
// only one side, or one field, must not be answered from them.
TEST(Calendar, KeptTextsFollowEveryChange) {
  struct Case {
    const char* first;
    const char* second;
    std::int32_t days;
  } ages[] = {
      {"01-10-2026", "01-01-2026", 9},  {"01-10-2026", "01-01-2026", 9}, {"01-10-2026", "01-02-2026", 8},
      {"01-11-2026", "01-02-2026", 9},  {"01-10-2026", "01-01-2026", 9}, {"01-01-2026", "01-10-2026", -9},
      {"01-10-2026", "01-01-2025", 374},
  };
  for (const Case& c : ages) EXPECT_EQ(Age(c.first, c.second), c.days) << c.first << " - " << c.second;

  // Past 80 characters a text is cut; the cut text is the same date.
  const std::string longToday = "01-10-2026" + std::string(100, ' ');
  EXPECT_EQ(Age(longToday.c_str(), "01-01-2026"), 9);
  EXPECT_EQ(Age("01-10-2026", "01-01-2026"), 9);

  struct Stamp {
    std::int32_t year, month, day;
    const char* text;
  } stamps[] = {
      {2026, 1, 1, "01-01-2026"}, {2026, 1, 1, "01-01-2026"}, {2026, 1, 2, "01-02-2026"},
      {2026, 2, 2, "02-02-2026"}, {2025, 2, 2, "02-02-2025"}, {2026, 1, 1, "01-01-2026"},
  };
  for (const Stamp& c : stamps) EXPECT_EQ(Bytes(FileDateString(c.year, c.month, c.day)), c.text);
}

TEST(Calendar, FieldsAreTakenByPosition) {
  // Separators are never looked at; "08" reads as 8 and "10" loses nothing.
  EXPECT_EQ(Age("08/10/2025", "08-09-2025"), 1);
  EXPECT_EQ(Age("10-10-2025", "10x09x2025"), 1);
  // A field that does not convert counts as 0 and still yields a number:
  // day 0 of a month is the last day of the month before.
  EXPECT_EQ(Age("03-01-2025", "03-xx-2025"), 1);
  // Arguments are cut to 80 characters; what follows the year is ignored
  // only as far as the year field reaches (positions 7 to 10).
  EXPECT_EQ(Age("01-02-2025 and more", "01-01-2025"), 1);
}

// Every day from 1980 to 2107 against the standard library's calendar:
// the date strings and day numbers give the true number of days.
TEST(Calendar, AgreesWithAnIndependentCalendarEveryDay) {
  using namespace std::chrono;
  const sys_days epoch = year{1980} / January / 1;
  const sys_days last = year{2107} / December / 31;
  const ShortString first = FileDateString(1980, 1, 1);
  int checked = 0;
  for (sys_days day = epoch; day <= last; day += days{1}) {
    year_month_day date{day};
    ShortString text = FileDateString(static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
                                      static_cast<int>(unsigned(date.day())));
    DaysBetween(text, first);
    ASSERT_EQ(FileAge, (day - epoch).count()) << Bytes(text);
    ++checked;
  }
  EXPECT_EQ(checked, 46751);
}

// Only dates a calendar holds exist: named cases, then every month and day
// a date stamp's bit fields can hold in each of its years, against the
// standard library's calendar.
TEST(Calendar, DateExistsOnlyForCalendarDates) {
  struct Case {
    int year, month, day;
    bool exists;
  } cases[] = {
      {1980, 0, 0, false},   {1980, 1, 0, false},   {1980, 0, 1, false},  {2026, 13, 1, false},
      {2026, 15, 31, false}, {2026, 6, 31, false},  {2026, 4, 31, false}, {2023, 2, 29, false},
      {2100, 2, 29, false},  {2024, 2, 29, true},   {2000, 2, 29, true},  {2024, 2, 30, false},
      {1980, 1, 1, true},    {2107, 12, 31, true},  {2026, 12, 31, true}, {2026, 1, 32, false},
      {2026, -1, 5, false},  {2026, 5, -1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateExists(c.year, c.month, c.day), c.exists) << c.year << "-" << c.month << "-" << c.day;
  }
  using namespace std::chrono;
  int dates = 0;
  for (int y = 1980; y <= 2107; ++y) {
    for (unsigned m = 0; m < 16; ++m) {
      for (unsigned d = 0; d < 32; ++d) {
        bool ok = year_month_day{year{y}, month{m}, day{d}}.ok();
        ASSERT_EQ(DateExists(y, static_cast<int>(m), static_cast<int>(d)), ok) << y << "-" << m << "-" << d;
        dates += ok ? 1 : 0;
      }
    }
  }
  EXPECT_EQ(dates, 46751);
}

// The date of a day number undoes the day number: every day of the
// Gregorian calendar's first 400 years after 1582 and of 1900 to 2300, and
// the ends of the range.
TEST(Calendar, DateOfDayNumberUndoesDateDayNumber) {
  EXPECT_EQ(Bytes(DateOfDayNumber(2451545)), "01-01-2000");
  EXPECT_EQ(Bytes(DateOfDayNumber(2299161)), "10-15-1582");
  EXPECT_EQ(Bytes(DateOfDayNumber(1721426)), "01-01-1");
  EXPECT_EQ(Bytes(DateOfDayNumber(5373484)), "12-31-9999");
  EXPECT_EQ(Bytes(DateOfDayNumber(DateDayNumber("03-01-2100") - 1)), "02-28-2100");
  EXPECT_EQ(Bytes(DateOfDayNumber(DateDayNumber("03-01-2024") - 1)), "02-29-2024");
  using namespace std::chrono;
  for (auto [from, to] : {std::pair{year{1582} / October / 15, year{1982} / October / 15},
                          std::pair{year{1900} / January / 1, year{2300} / December / 31}}) {
    for (sys_days day = from; day <= sys_days{to}; day += days{1}) {
      year_month_day date{day};
      ShortString text = FileDateString(static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
                                        static_cast<int>(unsigned(date.day())));
      ASSERT_EQ(Bytes(DateOfDayNumber(DateDayNumber(text))), Bytes(text));
    }
  }
}

}  // namespace
