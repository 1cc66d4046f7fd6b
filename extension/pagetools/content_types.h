// The kinds of file the content walker collects (image, audio, video), each with the
// extensions of its type list, and the tests of a name against them. Any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Type codes, in the order of the settings' names.
enum class MediaType : int { kNone = 0, kImage = 1, kAudio = 2, kVideo = 3 };

// A type list from a setting such as "jpg,jpeg,png": lower-cased, split at commas,
// spaces and full stops, each piece trimmed of them, each non-empty piece once, in
// the order of first appearance.
std::vector<std::string> ParseTypeList(const std::string& setting);

// The extension of `text` without its full stop, lower-cased ("jpg"): what follows the
// last full stop, when that (full stop included) is at most 5 characters long, trimmed
// of full stops, spaces and commas. Nothing without a full stop, when longer, or when
// nothing is left after the trim.
std::optional<std::string> ExtensionOf(const std::string& text);

struct MediaTypes {
  struct Entry {
    bool enabled = false;
    std::vector<std::string> extensions;
  };
  Entry image, audio, video;

  // Image before video before audio, whether enabled or not; kNone for an extension
  // in none of the lists.
  MediaType TypeOf(const std::string& extension) const;
  // Whether `text` has an extension that an enabled type lists.
  bool IsWantedType(const std::string& text) const;
};
