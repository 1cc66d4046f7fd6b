// A command that could not be done, or an expectation that does not hold; the message
// says why. Thrown while a command runs and caught where its reply is printed.
#pragma once

#include <stdexcept>
#include <string>

class CommandError : public std::runtime_error {
 public:
  explicit CommandError(const std::string& message) : std::runtime_error(message) {}
};
