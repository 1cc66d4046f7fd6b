// Where a form lives in the database. A form's key is made from the address of the page
// that holds it and the form's name; its fields are the keys below it:
//   "Webforms/" + form key                    the form (no value of its own)
//   "Webforms/" + form key + "/" + field name  the field's value
// The form key begins with the page's host, so a page can only reach keys below its own
// host's key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The form key, or nothing when the address does not split into host and path (in
// buffers of 1024 bytes each) or has no host (a local file). It is the host, "/", the
// address's path with the characters "\/ ,.~" trimmed from both ends and "/" after it
// unless it trimmed to nothing, then the form's name trimmed alike; an empty name is
// "unnamedform". The scheme, port, user, query and fragment are not part of it, and
// characters inside the path and the name are kept, "/" among them.
std::optional<std::string> MakeFormKey(std::string_view url, std::string_view form_name);

// "Webforms/" + form key.
std::string FormKeyPath(std::string_view form_key);

// The key path of a field of the form, or nothing for a name that would address the
// form's own key instead of one below it: the database ignores one trailing "/" of a
// path, so an empty name and the name "/" would both land on the form. Every other name
// stays below the form's key, whatever it holds: the database takes "..", empty parts
// and further "/" literally, as names of keys of their own.
std::optional<std::string> FieldKeyPath(std::string_view form_key, std::string_view field_name);
