// Fixed texts of the database file.
#pragma once

#include <cstdint>
#include <string_view>

// The bytes of a new database file, written as they stand.
constexpr std::string_view kDatabaseTemplate =
    "<?xml version='1.0' encoding='UTF-8'?><!-- Orvane Tavisko Database --><TKDB><DBInfo>"
    "</DBInfo><Userdata></Userdata><Webforms></Webforms></TKDB>";

constexpr std::string_view kDatabaseVersion = "1.0";

// The check value of the master key: enciphered with it into ValidationInfo, and
// compared after deciphering. 49 non-zero bytes below 0x80, so that it widens to 49
// UTF-16 units (13 cipher blocks) on every platform. Files written with one value
// cannot be opened by a server built with another.
constexpr char kValidationTextBytes[] = {
    0x32, 0x02, 0x6D, 0x4A, 0x23, 0x24, 0x05, 0x65, 0x25, 0x75, 0x3A, 0x55, 0x3C,
    0x7F, 0x59, 0x14, 0x21, 0x74, 0x32, 0x3F, 0x72, 0x35, 0x62, 0x1A, 0x69, 0x45,
    0x03, 0x11, 0x25, 0x27, 0x17, 0x7D, 0x7C, 0x71, 0x27, 0x34, 0x22, 0x3C, 0x63,
    0x68, 0x4C, 0x29, 0x1B, 0x12, 0x44, 0x4D, 0x13, 0x77, 0x06};
constexpr std::string_view kValidationText(kValidationTextBytes, sizeof kValidationTextBytes);
static_assert(kValidationText.size() == 49);

// Names of the two key trees, stored under their plain names as children of the
// document element. Below it they are key names like any other and enciphered; files
// of older versions may still hold them plain there.
constexpr std::string_view kUserdata = "Userdata";
constexpr std::string_view kWebforms = "Webforms";

constexpr bool IsTreeName(std::string_view name) { return name == kUserdata || name == kWebforms; }
