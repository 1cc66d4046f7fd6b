// Names in the registry: splitting sub-key paths at "\", the length limits, and the
// case folding that makes names case-insensitive.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/hresult.h"

constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxValueNameLength = 16383;

// The components of a sub-key path (null or "" gives none). A leading "\" or an empty
// component inside is ERROR_BAD_PATHNAME, one trailing "\" is ignored, and a component
// over kMaxKeyNameLength bytes is ERROR_INVALID_PARAMETER.
DWORD SplitKeyPath(const char* path, std::vector<std::string>* components);

// ERROR_INVALID_PARAMETER for a value name over kMaxValueNameLength bytes; null is "".
DWORD CheckValueName(const char* name, std::string_view* out);

// ASCII letters lowered; every other byte (UTF-8 sequences included) kept as it is.
std::string FoldName(std::string_view name);
// The same appended to `out`.
void AppendFoldedName(std::string_view name, std::string* out);
