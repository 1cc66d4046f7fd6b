/*
 * Turns a count of seconds into local-time text; the backup stamp is cut out of the asctime form,
 * so a change to that layout also changes the stamps.
 */
#include "dbserver/engine/time_text.h"

#include <algorithm>
#include <cstdio>

#include "platform/base/clock.h"

namespace {

// Beyond this the broken-down year no longer fits an int; such stamps are clamped.
constexpr int64_t kLimit = int64_t{1} << 55;

}  // namespace

std::string AsctimeText(int64_t seconds) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm t = LocalTime(std::clamp(seconds, -kLimit, kLimit));
  char text[64];
  // The fixed tables keep the names English whatever the locale.
  std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %d", kDays[t.tm_wday % 7],
                kMonths[t.tm_mon % 12], t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
  return text;
}

std::string BackupStamp(int64_t seconds) {
  std::string stamp = AsctimeText(seconds);
  std::replace(stamp.begin(), stamp.end(), ' ', '-');
  std::replace(stamp.begin(), stamp.end(), ':', '-');
  // Skips the weekday and its dash: "Wed-Jan-02-02-03-55-1980" loses "Wed-".
  return stamp.substr(4);
}
