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

// A password being chosen. On a terminal it is asked for twice, the second time with
// "Repeat the password: ", and two different answers are refused; otherwise it is one
// line, as ReadPassword reads it.
enum class NewPassword { kRead, kEndOfInput, kMismatch };
NewPassword ReadNewPassword(std::string_view prompt, std::string* password);
// The rest of standard input without one final newline (a value given on stdin).
std::string ReadRestOfInput();
