/*
 * Splits and length-checks the names callers pass, and lowers ASCII case in place at the end of a
 * caller's string, which FoldName wraps for a single name.
 */
#include "platform/registry/key_name.h"

#include <algorithm>

DWORD SplitKeyPath(const char* path, std::vector<std::string>* components) {
  components->clear();
  if (path == nullptr) return ERROR_SUCCESS;
  std::string_view rest(path);
  if (!rest.empty() && rest.back() == '\\') rest.remove_suffix(1);
  // A lone "\" is also empty by now; the first byte of `path` tells it from "".
  if (rest.empty()) return *path == '\0' ? ERROR_SUCCESS : ERROR_BAD_PATHNAME;
  components->reserve(std::count(rest.begin(), rest.end(), '\\') + 1);
  while (true) {
    size_t end = rest.find('\\');
    std::string_view part = rest.substr(0, end);
    // With two trailing "\", one is left here, so the part after it is empty and fails.
    if (part.empty()) return ERROR_BAD_PATHNAME;
    if (part.size() > kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
    components->emplace_back(part);
    if (end == std::string_view::npos) return ERROR_SUCCESS;
    rest.remove_prefix(end + 1);
  }
}

// `out` views the caller's bytes, so `name` must outlive it.
DWORD CheckValueName(const char* name, std::string_view* out) {
  *out = name == nullptr ? std::string_view() : std::string_view(name);
  return out->size() > kMaxValueNameLength ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
}

std::string FoldName(std::string_view name) {
  std::string folded;
  AppendFoldedName(name, &folded);
  return folded;
}

void AppendFoldedName(std::string_view name, std::string* out) {
  const size_t start = out->size();
  // Resizing may move the buffer, so `name` must not view `*out`, and `folded` is taken only
  // afterwards.
  out->resize(start + name.size());
  char* folded = out->data() + start;
  for (char c : name) *folded++ = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
