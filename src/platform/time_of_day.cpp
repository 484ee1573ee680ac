/*
 * Converts between counts and fixed-width text for times of day and Gregorian dates, and reads the
 * local clock. The date pair works on a calendar whose years start in March and repeat every 400
 * years, and parsing a date leans on formatting it again to reject impossible ones. No state is
 * kept between calls.
 */
#include "platform/time_of_day.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace fw {

std::string timeOfDayText(long long secondOfDay) {
  // % keeps the sign of its left side, so the day is added and reduced again: -1 becomes 86399,
  // shown as 23:59:59.
  const long long second = ((secondOfDay % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
  char text[16];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", second / 3600, second / 60 % 60, second % 60);
  return text;
}

int parseTimeOfDay(std::string_view text) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return -1;
  const std::string copy(text);
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  char end = 0;
  // The extra %c must find nothing: "12:34:5x" fills four fields, not three, and is refused.
  if (std::sscanf(copy.c_str(), "%2d:%2d:%2d%c", &hours, &minutes, &seconds, &end) != 3) return -1;
  if (hours > 23 || minutes > 59 || seconds > 59 || hours < 0 || minutes < 0 || seconds < 0) return -1;
  return hours * 3600 + minutes * 60 + seconds;
}

std::string localTimeOfDay() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  // A leap second (tm_sec 60) is shown as the clock's own text would show it, not carried over.
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

namespace {

// Days from 1970-01-01 to a date of the Gregorian calendar and back, by 400-year eras.
long long daysFromCivil(long long year, int month, int day) {
  // January and February count with the year before, which puts the leap day last.
  year -= month <= 2 ? 1 : 0;
  // Rounds down for negative years too: -1 falls in era -1, not 0.
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long yearOfEra = year - era * 400;
  const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

}  // namespace

std::string dateText(long long day) {
  day += 719468;
  const long long era = (day >= 0 ? day : day - 146096) / 146097;
  const long long dayOfEra = day - era * 146097;
  // Taking out the leap days first keeps day 1460, the leap day ending year 3, in that year: 1459
  // / 365 is 3.
  const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long monthShifted = (5 * dayOfYear + 2) / 153;
  const long long dayOfMonth = dayOfYear - (153 * monthShifted + 2) / 5 + 1;
  // Shifted month 0 is March; 10 and 11 are January and February of the next calendar year.
  const long long month = monthShifted < 10 ? monthShifted + 3 : monthShifted - 9;
  const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  char text[80];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", year, month, dayOfMonth);
  return text;
}

bool parseDate(std::string_view text, long long& day) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9')) return false;
  const auto number = [&](std::size_t from, std::size_t length) {
    int value = 0;
    for (std::size_t i = from; i < from + length; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const int year = number(0, 4);
  const int month = number(5, 2);
  const int dayOfMonth = number(8, 2);
  if (month < 1 || month > 12 || dayOfMonth < 1) return false;
  const long long found = daysFromCivil(year, month, dayOfMonth);
  // A day past the month's end comes back as another date.
  if (dateText(found) != text) return false;
  // The caller's day is left untouched on every failure.
  day = found;
  return true;
}

std::string localDateAndTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char text[48];
  // Here a leap second is held at 59, unlike in localTimeOfDay.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, std::min(local.tm_sec, 59));
  return text;
}

}  // namespace fw
