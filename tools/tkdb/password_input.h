// Secrets and input lines for tkdb. Passwords never come from the command line: they
// are read from the terminal without echo, or, when standard input is not a terminal,
// as one line each from it (how scripts and tests give them).
#pragma once

#include <optional>
#include <string>
#include <string_view>

// One password. On a terminal `prompt` goes to standard error and echo is off while
// the line is typed. Nothing at the end of input.
std::optional<std::string> ReadPassword(std::string_view prompt);
// The rest of standard input without one final newline (a value given on stdin).
std::string ReadRestOfInput();
