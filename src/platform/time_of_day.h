#pragma once

#include <string>
#include <string_view>

namespace fw {

constexpr long long kSecondsPerDay = 24 * 3600;

// "HH:MM:SS" on the 24-hour clock for a count of seconds after midnight; a count beyond the day
// goes round the clock (a run that passes midnight), one before it counts back from midnight.
std::string timeOfDayText(long long secondOfDay);

// "HH:MM:SS" to seconds after midnight; -1 if the text is not a time of day.
int parseTimeOfDay(std::string_view text);

// The local time of day now, as timeOfDayText writes it: the system's clock and time zone (in the
// page, the browser's).
std::string localTimeOfDay();

// A day, counted from 1970-01-01, as "YYYY-MM-DD" (the proleptic Gregorian calendar).
std::string dateText(long long day);
// "YYYY-MM-DD" to its day counted from 1970-01-01; false if the text is not a date.
bool parseDate(std::string_view text, long long& day);

// The local date and time now, "YYYY-MM-DD HH:MM:SS": the system's clock and time zone.
std::string localDateAndTime();

}  // namespace fw
