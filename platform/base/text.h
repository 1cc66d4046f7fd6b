// Text conversion. Wide text is UTF-16 (char16_t); single-byte text is UTF-8, which is
// this platform's system code page. What cannot be converted (invalid UTF-8, unpaired
// surrogates) becomes the replacement character U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

bool IsValidUtf8(std::string_view text);

// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view text);

// The first `count` code points of UTF-8 text, never splitting a sequence.
std::string_view Utf8Prefix(std::string_view text, size_t count);

// Upper-cases the ASCII letters of the zero-terminated `text` in place; every other
// byte (UTF-8 sequences included) is left as it is. Returns `text`.
char* CharUpperA(char* text);
