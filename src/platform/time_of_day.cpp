#include "platform/time_of_day.h"

#include <cstdio>
#include <ctime>

namespace fw {

std::string timeOfDayText(long long secondOfDay) {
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

}  // namespace fw
