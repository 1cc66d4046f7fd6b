// Reading one setting for the database client: each read opens the settings key and
// closes it again. A value that is missing, cannot be read, or is of the other kind
// (text where a number belongs, or the reverse) reads as nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/hresult.h"

std::optional<DWORD> ReadNumberSetting(std::string_view name);
// REG_SZ and REG_BINARY data read as text up to the first zero byte.
std::optional<std::string> ReadTextSetting(std::string_view name);
