// The words of a shell line and the quoting of values in replies. Lines are split the
// way a shell splits its words, so scripts can pass any text as one argument; values
// are printed in double quotes with C escapes, which the splitter reads back.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The words of `line`, split at unquoted blanks (space and tab). Inside single quotes
// every character is literal. Inside double quotes a backslash starts an escape:
// \n \t \r \\ \" \xHH (two hex digits), and before any other character stands for that
// character. Outside quotes a backslash makes the next character literal. Quotes next
// to other text join it into one word; "" is an empty word. Nothing for an unclosed
// quote or a trailing backslash.
std::optional<std::vector<std::string>> SplitWords(std::string_view line);

// `value` in double quotes, with \\ \" \n \t \r and \xHH for the other control bytes;
// bytes from 0x80 up (UTF-8) are kept as they are.
std::string QuoteValue(std::string_view value);
