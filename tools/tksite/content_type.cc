/*
 * Picks a content type by looking up the text after a file name's last dot in a fixed table, with
 * application/octet-stream when nothing matches.
 */
#include "tools/tksite/content_type.h"

#include <strings.h>

namespace {

struct Kind {
  std::string_view extension;
  std::string_view type;
};

constexpr Kind kKinds[] = {
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"txt", "text/plain; charset=utf-8"},
    {"css", "text/css"},
    {"js", "text/javascript"},
    {"xml", "application/xml"},
    {"png", "image/png"},
    {"gif", "image/gif"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"bmp", "image/bmp"},
    {"ico", "image/x-icon"},
    {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},
    {"mid", "audio/midi"},
    {"mpg", "video/mpeg"},
    {"mpeg", "video/mpeg"},
    {"avi", "video/x-msvideo"},
    {"mov", "video/quicktime"},
    {"wmv", "video/x-ms-wmv"},
    {"swf", "application/x-shockwave-flash"},
};

}  // namespace

// The returned view points at a string literal, so it outlives file_name.
std::string_view ContentTypeFor(std::string_view file_name) {
  size_t slash = file_name.rfind('/');
  size_t dot = file_name.rfind('.');
  // A dot before the last slash belongs to a folder: "v1.html/data" has no extension.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    std::string_view extension = file_name.substr(dot + 1);
    for (const Kind& kind : kKinds) {
      // strncasecmp compares only as many characters as it is told, so without the size test "ht"
      // would match "html".
      if (kind.extension.size() == extension.size() &&
          strncasecmp(kind.extension.data(), extension.data(), extension.size()) == 0) {
        return kind.type;
      }
    }
  }
  return "application/octet-stream";
}
