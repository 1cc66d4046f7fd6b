// Reference resolution of addresses (RFC 3986, section 5): a relative reference such as
// "../img/a.png" or "?page=2" made absolute against a base address. Works on the text
// alone; nothing is percent-decoded or normalised beyond the removal of dot segments.
#pragma once

#include <string>
#include <string_view>

// `reference` resolved against `base`. A reference with a scheme of its own is returned
// with its dot segments removed. When `base` has no scheme (it is not absolute) the
// reference is returned as it is. Leading and trailing spaces of the reference (as
// attribute values often carry) are ignored.
std::string ResolveUrl(std::string_view base, std::string_view reference);
