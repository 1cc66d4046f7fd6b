// How tkreg writes registry values as text and reads them from its command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/registry.h"

// The type named REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD or REG_BINARY
// (upper case only); nullopt for any other text.
std::optional<DWORD> ParseTypeName(std::string_view name);

// "REG_SZ" and the other names, "REG_NONE", or "type N" for a type without a name.
std::string TypeName(DWORD type);

// The bytes stored for `text` given on the command line, or nullopt when it does not
// fit the type. Text types store the text's bytes without a terminator, as the
// settings wrapper does; REG_MULTI_SZ turns "\0" into a zero byte and "\\" into one
// backslash. REG_DWORD takes a decimal or 0x hex number below 2^32 and stores it in
// 4 bytes, little end first; REG_BINARY takes pairs of hex digits ("" is no bytes).
std::optional<std::string> ParseData(DWORD type, std::string_view text);

// The data as `tkreg query` shows it, in the notation ParseData reads where the type
// has one: text as it is, REG_MULTI_SZ with "\0" and "\\", a 4-byte REG_DWORD in
// decimal, everything else as hex digits.
std::string ShowData(DWORD type, std::string_view data);

// One `tkreg export` line for a value: "Name"=... or @=... for the unnamed value.
// REG_SZ text without control bytes is quoted (quotes and backslashes escaped), a
// 4-byte REG_DWORD is dword:0000000a, REG_BINARY is hex:00,ff and any other data
// is hex(TYPE):.. with the type in hex.
std::string ExportLine(std::string_view name, DWORD type, std::string_view data);
