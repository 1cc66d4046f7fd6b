// The address that Navigate To Site opens for a web-form entry. The entry's label is the
// host that the form was saved from (form_key.h), typed without a scheme as into a
// browser's address bar; a label is stored data that a page could have chosen, so only
// a plain host name (with a port, if any) becomes an address.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// "http://" + `label` + "/" when `label` is a host: dot-separated names of letters,
// digits and hyphens (no name empty, none beginning or ending with a hyphen), with an
// optional ":" and port number of 1 to 5 digits. Nothing for anything else: an empty
// label, a scheme ("javascript:...", "file:..."), a path, a user name, spaces.
std::optional<std::string> SiteAddress(std::string_view label);
