#include "tools/tkdb/password_input.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <iterator>

namespace {

// One line of standard input without its newline; nothing at the end of input.
std::optional<std::string> ReadLine() {
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  return line;
}

}  // namespace

std::optional<std::string> ReadPassword(std::string_view prompt) {
  termios saved{};
  if (!::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &saved) != 0) return ReadLine();
  // Echo goes off before the prompt shows, so that nothing typed after it is echoed
  // or flushed.
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  std::cerr << prompt << std::flush;
  std::optional<std::string> line = ReadLine();
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  std::cerr << '\n';
  return line;
}

NewPassword ReadNewPassword(std::string_view prompt, std::string* password) {
  std::optional<std::string> first = ReadPassword(prompt);
  if (!first) return NewPassword::kEndOfInput;
  if (::isatty(STDIN_FILENO)) {
    std::optional<std::string> again = ReadPassword("Repeat the password: ");
    if (!again) return NewPassword::kEndOfInput;
    if (*again != *first) return NewPassword::kMismatch;
  }
  *password = std::move(*first);
  return NewPassword::kRead;
}

std::string ReadRestOfInput() {
  std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}
