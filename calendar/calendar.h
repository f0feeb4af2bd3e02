// Calendar: date strings of today and of a file, day numbers, and the age in
// days.
//
// A date string is "mm-dd-yyyy": month and day as two digits with a leading
// "0" below 10, the year in full, separated by "-". Readers take the fields
// by position (1-2, 4-5, 7-10) and never look at the separators. Both
// sources of a date carry the full year, so ages are right across century
// boundaries.
#pragma once

#include <cstdint>

#include "platform/short_string.h"

// The difference left by the last DaysBetween: with today's date string first
// and a file's second, the file's age in days (negative for a later date).
extern std::int32_t FileAge;

// Today's date string, from the platform's date on every call.
ShortString TodayDate();
// The date string of a file's unpacked date stamp.
ShortString FileDateString(std::int32_t year, std::int32_t month, std::int32_t day);
// Whether a calendar holds the date: a month from 1 to 12 and a day from 1
// to the number of days of that month, 29 February only in a leap year of
// the Gregorian calendar (every fourth year, but not the hundredth unless it
// is the four-hundredth). A date stamp's bit fields also allow month 0 and
// 13 to 15 and day 0, or 31 June: no date string is made of such a date.
bool DateExists(std::int32_t year, std::int32_t month, std::int32_t day);
// FileAge := day number of first - day number of second. Each argument is
// cut to 80 characters; a field that does not convert counts as 0.
void DaysBetween(const ShortString& first, const ShortString& second);
// The day number of a date string, as DaysBetween takes it (cut to 80
// characters, a field that does not convert counts as 0).
std::int32_t DateDayNumber(const ShortString& date);
// The date string of a day number: DateDayNumber's inverse for every date
// of the years 1 to 9999.
ShortString DateOfDayNumber(std::int32_t number);
// The Fliegel-Van Flandern day number (the Julian Day Number for a full
// year), in whole numbers with every division truncating toward zero. For
// every field a date string can hold (month and day -9 to 99, year -999 to
// 9999) it is the same number as the formula's steps in floating point, and
// no intermediate value leaves 32 bits; so no coprocessor is needed. Only the
// calendar itself calls it; it stays in the interface so that the formula is
// checked against known day numbers on its own.
std::int32_t DayNumber(std::int32_t month, std::int32_t day, std::int32_t year);
