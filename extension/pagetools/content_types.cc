/*
 * Turns type-list settings into lists of extensions and sorts names by them. ParseTypeList and
 * ExtensionOf lower-case their text and trim the same separators, which is why Holds can compare
 * with plain equality. TypeOf expects an extension already in that form, whereas IsWantedType
 * takes a whole name or address and cuts the extension out itself.
 */
#include "extension/pagetools/content_types.h"

#include <algorithm>

namespace {

bool IsSeparator(char c) { return c == ',' || c == ' ' || c == '.'; }

std::string Trimmed(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsSeparator(text[begin])) ++begin;
  while (end > begin && IsSeparator(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Changes ASCII letters only, so the result does not depend on the locale and UTF-8 bytes stay as
// they are.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool Holds(const std::vector<std::string>& list, const std::string& extension) {
  return std::find(list.begin(), list.end(), extension) != list.end();
}

// The longest extension, full stop included.
constexpr size_t kLongestExtension = 5;

}  // namespace

std::vector<std::string> ParseTypeList(const std::string& setting) {
  std::vector<std::string> list;
  const std::string text = Lower(setting);
  size_t start = 0;
  // For "jpg," the second round starts at 4, the size of the text; its empty piece is dropped and
  // start becomes 5, which ends the loop.
  while (start <= text.size()) {
    size_t end = start;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    std::string piece = Trimmed(text.substr(start, end - start));
    if (!piece.empty() && !Holds(list, piece)) list.push_back(std::move(piece));
    start = end + 1;
  }
  return list;
}

std::optional<std::string> ExtensionOf(const std::string& text) {
  const size_t dot = text.rfind('.');
  if (dot == std::string::npos || text.size() - dot > kLongestExtension) return std::nullopt;
  std::string extension = Trimmed(Lower(text.substr(dot)));
  if (extension.empty()) return std::nullopt;
  return extension;
}

MediaType MediaTypes::TypeOf(const std::string& extension) const {
  if (Holds(image.extensions, extension)) return MediaType::kImage;
  if (Holds(video.extensions, extension)) return MediaType::kVideo;
  if (Holds(audio.extensions, extension)) return MediaType::kAudio;
  return MediaType::kNone;
}

bool MediaTypes::IsWantedType(const std::string& text) const {
  if (text.empty()) return false;
  std::optional<std::string> extension = ExtensionOf(text);
  if (!extension) return false;
  // An extension listed under a type that is off still counts when another type that is on lists
  // it too.
  return (image.enabled && Holds(image.extensions, *extension)) ||
         (video.enabled && Holds(video.extensions, *extension)) ||
         (audio.enabled && Holds(audio.extensions, *extension));
}
