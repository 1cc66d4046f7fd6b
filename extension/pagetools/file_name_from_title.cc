#include "extension/pagetools/file_name_from_title.h"

#include "platform/base/text.h"

namespace {

constexpr size_t kTitleCharacters = 24;
constexpr std::string_view kDroppedCharacters = "<\"*./:>?\\|";
constexpr char kNoTitle[] = "no title";

}  // namespace

std::string FileNameFromTitle(std::string_view title) {
  std::string name;
  // The dropped characters are all ASCII, so a byte of a longer UTF-8 sequence never
  // matches one of them and the sequences stay whole.
  for (char c : Utf8Prefix(title, kTitleCharacters)) {
    if (kDroppedCharacters.find(c) == std::string_view::npos) name += c;
  }
  return name.empty() ? kNoTitle : name;
}
