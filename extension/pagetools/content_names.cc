/*
 * Tests whether a name can serve as a single path component, and builds the numbered alternatives
 * for a name that is taken; both depend on their arguments alone.
 */
#include "extension/pagetools/content_names.h"

#include <cstdio>

bool IsSafeNameComponent(const std::string& name) {
  if (name.empty() || name[0] == '.' || name[0] == '-') return false;
  // Read as unsigned, so UTF-8 bytes from 0x80 up are not negative and pass the test against 0x20.
  for (unsigned char c : name) {
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

std::string NumberedName(const std::string& name, int n) {
  const size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  char number[16];
  std::snprintf(number, sizeof number, "%04d", n);
  return stem + "-" + number + "." + extension;
}
