// The remembered login in the settings key: the path of the last database, its
// password enciphered with the value cipher, and the time of the last login. Every
// session connects with these values, so all browser windows and processes of the
// user open the same database with the same password. Nothing here is cached: each
// function opens the settings key, does its work and closes it.
#pragma once

#include <string>
#include <string_view>

// The setting that holds the key of the remembered password: exactly
// kRememberedLoginKeySize non-zero bytes (REG_BINARY, or REG_SZ). Missing, or of
// another type or size, the built-in default is used; changing it makes every
// password remembered before it read as empty.
inline constexpr std::string_view kRememberedLoginKey = "RememberedLoginKey";
inline constexpr size_t kRememberedLoginKeySize = 59;
// The built-in key; bytes of 0x80 and above are part of it on purpose (the cipher
// widens them by sign extension).
inline constexpr std::string_view kDefaultRememberedLoginKey{
    "\xD4\xF9\xC2\xB9\x61\x03\xEE\x4F\x38\x35\x69\x9C\xC5\x7A\x9A\x1C\xEC\x6A\x99\x41"
    "\x1E\x14\x28\x98\xA5\xE7\x70\x72\x11\x74\x9A\xFF\xE8\xE5\xCA\x82\xF8\xB2\xDA\xA4"
    "\xD2\x31\xE0\xDC\x28\xD4\xF3\x73\xD1\x56\xA6\x7B\x11\x59\x56\x83\xD4\x54\x89",
    kRememberedLoginKeySize};

// The key setting's value, or the built-in default.
std::string RememberedLoginKey();

// DBLastDBPath; empty when the key or the value cannot be read.
std::string ReadRememberedPath();
// DBLastDBPassword deciphered. Empty when it cannot be read or does not decipher: hex
// text that is not whole 16-digit blocks, or whose plaintext is not what enciphering
// writes (text that ends in the zero padding of its last block) or not typed text
// (valid UTF-8 without control characters), as a damaged value or another key gives.
std::string ReadRememberedPassword();

// Writes DBLastDBPath = path, DBLastDBPassword = the password enciphered (empty text
// for an empty password), then stamps the login time. When the settings key cannot be
// opened, shows "Error accessing the Windows Registry." and writes nothing.
void SaveRememberedLogin(std::string_view path, std::string_view password);
// Writes DBLastDBPassword = empty text; the same message when the key cannot be opened.
void ForgetRememberedPassword();
// Writes DBLastLoginTime = now (the clock's time, in seconds since the Unix epoch).
void StampLoginTime();
