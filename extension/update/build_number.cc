/*
 * Pulls a four-digit build number out of free text and compares it with the running build, so a
 * reply without a usable number counts as not newer.
 */
#include "extension/update/build_number.h"

#include <algorithm>
#include <charconv>

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::optional<int> AnnouncedBuildNumber(std::string_view reply) {
  auto first = std::find_if(reply.begin(), reply.end(), IsDigit);
  if (first == reply.end()) return std::nullopt;
  auto last = std::find_if_not(first, reply.end(), IsDigit);
  int number = 0;
  // A run too long for an int is out of range as well.
  const char* begin = reply.data() + (first - reply.begin());
  // The explicit end pointer matters because a string_view need not be null-terminated. "12000" is
  // parsed whole and fails the range test, not cut to 1200.
  auto [end, error] = std::from_chars(begin, begin + (last - first), number);
  if (error != std::errc() || number < 1000 || number > 9999) return std::nullopt;
  return number;
}

bool AnnouncesNewerBuild(std::string_view reply) {
  std::optional<int> number = AnnouncedBuildNumber(reply);
  return number && *number > kCurrentBuildNumber;
}
