#include "calendar/calendar.h"

#include <initializer_list>

#include "console/console.h"
#include "platform/platform.h"

std::int32_t FileAge = 0;

namespace {

// "mm-dd-yyyy": month and day with a leading "0" below 10, the year whole.
ShortString DateString(std::int32_t month, std::int32_t day, std::int32_t year) {
  ShortString text;
  for (std::int32_t field : {month, day}) {
    ShortString digits = NumToStr(field);
    if (digits.Length() < 2) text += '0';
    text += digits;
    text += '-';
  }
  text += NumToStr(year);
  return text;
}

// A field of a date string: a leading "0" is dropped, the rest converted.
std::int32_t Field(const ShortString& date, int start, int count) {
  ShortString field = Copy(date, start, count);
  if (field.At(1) == '0') field = DeleteChar(field, 1);
  return StrToNum(field);
}

// The day number as an integer: written right-aligned in a field of width
// 10 and read back, leading blanks skipped.
std::int32_t ConvertDayNumber(const ShortString& date) {
  ShortString digits = NumToStr(DayNumber(Field(date, 1, 2), Field(date, 4, 2), Field(date, 7, 4)));
  ShortString text;
  for (int pad = digits.Length(); pad < 10; ++pad) text += ' ';
  text += digits;
  return StrToNum(text);
}

// The sweep asks for today's date and a file's for every entry; the last
// two date strings and their day numbers are kept, so the same text is not
// worked out again.
struct Remembered {
  ShortString date;
  std::int32_t number;
  bool valid;
};
Remembered Recent[2];
int Older = 0;

std::int32_t DayNumberOf(const ShortString& date) {
  for (const Remembered& entry : Recent) {
    if (entry.valid && entry.date == date) return entry.number;
  }
  Remembered& slot = Recent[Older];
  Older = 1 - Older;
  slot = Remembered{date, ConvertDayNumber(date), true};
  return slot.number;
}

// The sweep forms today's date string and a file's for every entry, and
// most entries share their dates: the last text of today is kept with the
// date it was made of, and the last two texts of files (a directory where
// two dates take turns, as old and new files often do, then makes none
// anew), each made anew only for another date.
struct Written {
  std::int32_t year, month, day;
  ShortString text;
  bool valid;
};
Written LastToday;
Written RecentFiles[2];
int OlderFile = 0;

const ShortString& DateStringOf(Written& last, std::int32_t year, std::int32_t month, std::int32_t day) {
  if (!last.valid || last.year != year || last.month != month || last.day != day) {
    last.year = year;
    last.month = month;
    last.day = day;
    last.text = DateString(month, day, year);
    last.valid = true;
  }
  return last.text;
}

// The sweep asks for the difference of today's date and a file's for every
// entry, mostly of the same two texts as the last time: it is kept with them.
struct Difference {
  ShortString first, second;
  std::int32_t age;
  bool valid;
};
Difference LastDifference;

}  // namespace

ShortString TodayDate() {
  // The date is read at every call; only the text is kept.
  DateReading today = ReadDate();
  return DateStringOf(LastToday, today.year, today.month, today.day);
}

ShortString FileDateString(std::int32_t year, std::int32_t month, std::int32_t day) {
  for (Written& kept : RecentFiles) {
    if (kept.valid && kept.year == year && kept.month == month && kept.day == day) return kept.text;
  }
  Written& slot = RecentFiles[OlderFile];
  OlderFile = 1 - OlderFile;
  slot.valid = false;
  return DateStringOf(slot, year, month, day);
}

bool DateExists(std::int32_t year, std::int32_t month, std::int32_t day) {
  // Most dates: a day up to the 28th of a month 1 to 12.
  if (static_cast<std::uint32_t>(month - 1) < 12u && static_cast<std::uint32_t>(day - 1) < 28u) return true;
  if (month < 1 || month > 12 || day < 1) return false;
  constexpr std::int8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day <= kDays[month - 1]) return true;
  // Only 29 February asks for the year (a division costs on a 16-bit
  // machine, and this is asked for every file).
  return month == 2 && day == 29 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

std::int32_t DateDayNumber(const ShortString& date) {
  // A text of 80 characters or fewer is its own first 80.
  return date.Length() <= 80 ? DayNumberOf(date) : DayNumberOf(Copy(date, 1, 80));
}

ShortString DateOfDayNumber(std::int32_t number) {
  // The Fliegel-Van Flandern inverse, in whole numbers; no intermediate
  // value passes 2^31 for any day number from 0 to beyond the year 9999.
  std::int32_t l = number + 68569;
  std::int32_t n = 4 * l / 146097;
  l = l - (146097 * n + 3) / 4;
  std::int32_t i = 4000 * (l + 1) / 1461001;
  l = l - 1461 * i / 4 + 31;
  std::int32_t j = 80 * l / 2447;
  std::int32_t day = l - 2447 * j / 80;
  l = j / 11;
  std::int32_t month = j + 2 - 12 * l;
  std::int32_t year = 100 * (n - 49) + i + l;
  return DateString(month, day, year);
}

void DaysBetween(const ShortString& first, const ShortString& second) {
  if (LastDifference.valid && first == LastDifference.first && second == LastDifference.second) {
    FileAge = LastDifference.age;
    return;
  }
  std::int32_t firstNumber = DateDayNumber(first);
  std::int32_t secondNumber = DateDayNumber(second);
  FileAge = static_cast<std::int32_t>(static_cast<std::uint32_t>(firstNumber) -
                                      static_cast<std::uint32_t>(secondNumber));
  LastDifference.first = first;
  LastDifference.second = second;
  LastDifference.age = FileAge;
  LastDifference.valid = true;
}

std::int32_t DayNumber(std::int32_t month, std::int32_t day, std::int32_t year) {
  // The steps of the published formula, in its order; each product is
  // formed before the division that follows it.
  std::int32_t a = (month - 14) / 12;
  std::int32_t s = (day - 32075) + ((year + 4800) + a) * 1461 / 4;
  s = ((month - 2) - a * 12) * 367 / 12 + s;
  s = s - ((year + 4900) + a) / 100 * 3 / 4;
  return s;
}
