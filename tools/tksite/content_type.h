// The Content-Type the site server sends for a file, chosen by its extension (in any
// letter case): the kinds of file a test site holds, and application/octet-stream for
// the rest.
#pragma once

#include <string_view>

std::string_view ContentTypeFor(std::string_view file_name);
