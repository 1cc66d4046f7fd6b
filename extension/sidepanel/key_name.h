// The name a user types for a new folder or item, made fit to be one component of a
// key path.
#pragma once

#include <string>
#include <string_view>

// `name` with every "\" and every "/" replaced by "-", so that it names one key
// directly below its parent and never a deeper path. Nothing else changes: an empty
// name stays empty, spaces and other characters stay as typed.
std::string CleanKeyName(std::string_view name);
